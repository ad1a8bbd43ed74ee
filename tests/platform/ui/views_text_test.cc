/*
 * Exercises text input on fields and text views: keyboard show and hide notifications and frames,
 * delegate control of edits, return and ending, UTF-16 ranges for each character of the shared
 * UTF-8 table, secure rendering and text width. TextFixture observes the four keyboard
 * notifications and appends each name and user info in order, so a test compares the sequence its
 * own steps produced. It then builds a window holding an account field and a secure password
 * field. Tests drive input through typeText, deleteBackward, pressReturn and responder calls, then
 * read back text, delegate logs and renderLine output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/notification_center.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/touch.h"
#include "tests/platform/base/utf8_cases.h"
#include "tests/platform/ui/views_test_util.h"
#include "tests/support/test_env.h"

namespace {

using ui::Rect;

// Two fields in a window; every keyboard notification is recorded.
class TextFixture : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before any observer or view is created.
    ManualClockTest::SetUp();
    for (const char* name : {"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                             "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"}) {
      // Each observer captures the fixture and pushes to both vectors together, so infos[i] is
      // always the user info of posted[i].
      base::NotificationCenter::defaultCenter().addObserver(this, name, [this](const base::Notification& n) {
        posted.push_back(n.name);
        infos.push_back(n.userInfo);
      });
    }
    window = std::make_shared<viewstest::TestWindow>();
    account = ui::make<ui::TextField>(Rect(10, 100, 200, 30));
    password = ui::make<ui::TextField>(Rect(10, 140, 200, 30));
    // Secure entry makes renderLine show one bullet per character instead of the text itself.
    password->setSecureTextEntry(true);
    window->addSubview(account);
    window->addSubview(password);
  }

  std::shared_ptr<viewstest::TestWindow> window;
  std::shared_ptr<ui::TextField> account, password;
  std::vector<std::string> posted;
  std::vector<base::Json> infos;
};

TEST_F(TextFixture, KeyboardShowsOnceHidesOnResignWith216PointFrame) {
  EXPECT_EQ(ui::tapView(*account), ui::TapResult::Control);
  EXPECT_TRUE(account->isFirstResponder());
  ASSERT_EQ(posted, (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification"}));
  // The end frame sits at the window's bottom edge, full width: y = 568 − 216 = 352.
  EXPECT_EQ(infos[1]["endFrame"], base::Json::parse("[0, 352, 320, 216]"));
  EXPECT_EQ(infos[1]["duration"], 0.25);
  EXPECT_TRUE(ui::isKeyboardVisible());

  // Moving the focus to another field keeps the keyboard up: no new notifications.
  EXPECT_TRUE(password->becomeFirstResponder());
  EXPECT_FALSE(account->isFirstResponder());
  EXPECT_EQ(posted.size(), 2u);

  // endEditing resigns the focused field, which posts WillHide then DidHide and brings the count
  // to four.
  ui::endEditing(*window);
  EXPECT_FALSE(password->isFirstResponder());
  EXPECT_EQ(posted.back(), "UIKeyboardDidHideNotification");
  EXPECT_EQ(posted.size(), 4u);
  EXPECT_FALSE(ui::isKeyboardVisible());
  // With no first responder left, a second endEditing finds nothing to hide.
  ui::endEditing(*window);
  EXPECT_EQ(posted.size(), 4u) << "nothing to hide";

  ui::setKeyboardHeight(253);
  account->becomeFirstResponder();
  // After the height change the frame moves up by the difference: 568 − 253 = 315.
  EXPECT_EQ(infos.back()["endFrame"], base::Json::parse("[0, 315, 320, 253]"));
  // Taking the focused field off the window ends its editing and hides the keyboard.
  account->removeFromSuperview();
  EXPECT_FALSE(account->isFirstResponder());
  EXPECT_EQ(posted.back(), "UIKeyboardDidHideNotification");
}

TEST_F(TextFixture, KeyboardOfATornDownWindowDoesNotOutliveIt) {
  account->becomeFirstResponder();
  window.reset();  // the field lives on (the fixture holds it) but its window is gone
  // Destroying the window is enough for the keyboard to be reported hidden, though the field still
  // exists.
  EXPECT_FALSE(ui::isKeyboardVisible());
  auto other = std::make_shared<viewstest::TestWindow>();
  other->addSubview(password);
  // Clearing the log lets the next check see only notifications for the new window; a fresh show
  // pair means no keyboard state carried over from the old one.
  posted.clear();
  EXPECT_TRUE(password->becomeFirstResponder());
  EXPECT_EQ(posted, (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification"}));
}

TEST_F(TextFixture, DelegateControlsTypingReturnAndEnding) {
  struct Delegate : ui::TextFieldDelegate {
    std::shared_ptr<ui::TextField> next;
    std::vector<std::string> log;
    bool allowEnd = true;
    bool shouldChangeCharactersInRange(ui::TextField& f, ui::TextRange r, const std::string& s) override {
      log.push_back(std::to_string(r.location) + "+" + std::to_string(r.length) + ":" + s);
      // The check runs before the edit, on the current text, so the fifth unit is still accepted
      // and only a sixth is asked for once the text holds five; deletions pass regardless of
      // length.
      return ui::utf16Length(f.text()) < 5 || s.empty();  // at most five UTF-16 units
    }
    bool textFieldShouldReturn(ui::TextField&) override {
      // Moving focus to next ends this field's editing, which is what logs end.
      next->becomeFirstResponder();
      return true;
    }
    bool textFieldShouldEndEditing(ui::TextField&) override { return allowEnd; }
    void textFieldDidBeginEditing(ui::TextField&) override { log.push_back("begin"); }
    void textFieldDidEndEditing(ui::TextField&) override { log.push_back("end"); }
  };
  auto d = std::make_shared<Delegate>();
  d->next = password;
  account->setDelegate(d);
  // a, 拓 and b are one UTF-16 unit each and the emoji two, so the text holds 5 units when c is
  // asked for at 5+0; the delegate refuses it and typeText returns false.
  EXPECT_FALSE(account->typeText("a拓😀bc")) << "the fifth character is refused";
  EXPECT_EQ(account->text(), "a拓😀b");
  // Locations are UTF-16 offsets: 0, 1, 2, then 4 after the two-unit emoji, then 5; begin is
  // logged before the first change request.
  EXPECT_EQ(d->log, (std::vector<std::string>{"begin", "0+0:a", "1+0:拓", "2+0:😀", "4+0:b", "5+0:c"}));
  EXPECT_TRUE(account->deleteBackward());
  // Deleting b asks to replace one unit at offset 4 with empty text.
  EXPECT_EQ(d->log.back(), "4+1:");
  EXPECT_TRUE(account->deleteBackward());
  EXPECT_EQ(d->log.back(), "2+2:") << "an emoji is two UTF-16 units";
  EXPECT_EQ(account->text(), "a拓");

  // A delegate that refuses to end editing keeps the focus, unless editing is forced.
  d->allowEnd = false;
  // The account field's delegate refuses to end editing, so the password field cannot take the
  // focus.
  EXPECT_FALSE(password->becomeFirstResponder());
  EXPECT_TRUE(account->isFirstResponder());
  d->allowEnd = true;
  // Return asks the delegate, which moves focus to next; ending is allowed again, so end is the
  // last log entry.
  EXPECT_TRUE(account->pressReturn());
  EXPECT_TRUE(password->isFirstResponder());
  EXPECT_EQ(d->log.back(), "end");

  password->typeText("pw");
  // The real text is still found by search while the field renders only bullets.
  EXPECT_NE(ui::findViewWithText(*window, "pw"), nullptr);
  EXPECT_EQ(password->renderLine(), "[field] \u2022\u2022");
  password->setText("");
  password->setPlaceholder("密码");
  // An empty field renders its placeholder in parentheses.
  EXPECT_EQ(password->renderLine(), "[field] (密码)");
}

TEST_F(TextFixture, TypingAndDeletingCountEachCharacterAsTheUtf8TableReadsIt) {
  struct Delegate : ui::TextFieldDelegate {
    std::vector<ui::TextRange> ranges;
    bool shouldChangeCharactersInRange(ui::TextField&, ui::TextRange r, const std::string&) override {
      ranges.push_back(r);
      return true;
    }
  };
  // Expected ranges are built from each case's code points alone, so the field's own UTF-16
  // counting of the bytes is checked against them.
  for (const auto& c : utf8cases::cases()) {
    SCOPED_TRACE(c.name);
    auto d = std::make_shared<Delegate>();
    account->setDelegate(d);
    account->setText("");
    // Each code point is typed as one character at the UTF-16 length so far, then deleted the
    // same way from the end; the bytes go in and out as they are.
    std::vector<ui::TextRange> typed, deleted;
    std::size_t length = 0;
    for (char32_t cp : c.codePoints) {
      // Code points from 0x10000 up take a surrogate pair, two UTF-16 units.
      const std::size_t units = cp >= 0x10000 ? 2 : 1;
      typed.push_back({length, 0});
      // Deletion runs from the end, so each range goes to the front: 'a' then U+1F600 gives typed
      // {0,0},{1,0} and deleted {1,2},{0,1}.
      deleted.insert(deleted.begin(), ui::TextRange{length, units});
      length += units;
    }
    EXPECT_TRUE(account->typeText(c.bytes));
    EXPECT_EQ(account->text(), c.bytes);
    EXPECT_EQ(ui::utf16Length(account->text()), utf8cases::utf16Length(c));
    EXPECT_EQ(d->ranges, typed);
    d->ranges.clear();
    // deleteBackward returns false once the text is empty, which ends the loop.
    while (account->deleteBackward()) {
    }
    EXPECT_EQ(d->ranges, deleted);
    EXPECT_EQ(account->text(), "");

    password->setText(c.bytes);
    std::string dots;
    for (std::size_t i = 0; i < c.codePoints.size(); ++i) dots += "\u2022";
    // One bullet per code point; an empty field renders with no trailing space.
    EXPECT_EQ(password->renderLine(), c.bytes.empty() ? "[field]" : "[field] " + dots);
  }
}

TEST(TextMeasuringTest, EachCharacterOfTheUtf8TableHasOneWidth) {
  const ui::Font font(10);
  for (const auto& c : utf8cases::cases()) {
    double width = 0;  // an ASCII character is 6 wide, any other 10
    for (char32_t cp : c.codePoints) width += cp < 0x80 ? 6 : 10;
    EXPECT_DOUBLE_EQ(ui::textWidth(c.bytes, font), width) << c.name;
    // The middle line ab is 12 wide and the widest line wins: one non-ASCII character gives
    // max(10, 12) = 12, and an empty case gives 12.
    EXPECT_DOUBLE_EQ(ui::textWidth(c.bytes + "\nab\n" + c.bytes, font), std::max(width, 12.0)) << c.name;
  }
}

TEST_F(TextFixture, TextViewReturnTypesALineBreakThatTheDelegateMaySee) {
  struct Delegate : ui::TextViewDelegate {
    bool shouldChangeTextInRange(ui::TextView& t, ui::TextRange, const std::string& s) override {
      if (s == "\n") t.resignFirstResponder();  // Return closes the keyboard, the break stays
      return true;
    }
  };
  auto d = std::make_shared<Delegate>();
  auto text = ui::make<ui::TextView>(Rect(10, 200, 300, 100));
  text->setDelegate(d);
  window->addSubview(text);
  EXPECT_EQ(ui::tapView(*text), ui::TapResult::TextInput);
  EXPECT_TRUE(text->typeText("hi"));
  // Return types a newline; the delegate resigns inside the change check yet accepts it, so the
  // break is kept and the keyboard hides.
  text->pressReturn();
  EXPECT_EQ(text->text(), "hi\n");
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_FALSE(ui::isKeyboardVisible());
  // renderLine writes the newline as a backslash and n.
  EXPECT_EQ(text->renderLine(), "[text] hi\\n");
}

}  // namespace
