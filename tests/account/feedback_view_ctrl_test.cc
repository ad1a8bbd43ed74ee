// The feedback form: validation, the request, the type choice, the text dictionary, the
// hotline and the keyboard.

#include "account/feedback_view_ctrl.h"

#include <filesystem>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/device/device.h"
#include "platform/ui/render.h"
#include "tests/account/favfeed_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

// Only init() makes the screen.
static_assert(!std::is_default_constructible_v<FeedbackViewCtrl>);
static_assert(!std::is_constructible_v<FeedbackViewCtrl, std::string>);

using favfeedtest::FavFeedTest;
using service::Script;

// Builds n copies of s, so a test can hit the content length limit exactly, for example 200
// against 201 copies of a one-unit character.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class FeedbackTest : public FavFeedTest {
 protected:
  // Each call builds a fresh screen and window. Running the loop until idle lets the screen's load
  // work, such as reading Text.strings, finish before a test inspects it.
  void open() {
    screen_ = FeedbackViewCtrl::init();
    show(screen_);
    loop().runUntilIdle();
  }
  // Fills the form as code does (no typing) and taps "发送".
  void send(const std::string& content, const std::string& email, const std::string& qq, const std::string& mobile) {
    screen_->questionText->setText(content);
    screen_->mailText->setText(email);
    screen_->qqText->setText(qq);
    screen_->phoneText->setText(mobile);
    // Control means the tap reached the button itself rather than a gesture or nothing. Idling
    // afterwards lets the request and any alert it produces complete.
    ASSERT_EQ(ui::tapView(*screen_->sendBut), ui::TapResult::Control);
    loop().runUntilIdle();
  }
  // Counts every feedback request the front has received since setup, so tests that loop over
  // cases compare counts taken before and after.
  std::size_t sent() const { return front_->requestsTo("feedback.action").size(); }
  void writeText(const std::string& body) {
    // Written to the documents folder, where each later open() reads it. The previous contents are
    // replaced whole.
    ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::documentsDir() / "Text.strings", body));
  }

  std::shared_ptr<FeedbackViewCtrl> screen_;
};

TEST_F(FeedbackTest, ChecksBeforeSending) {
  struct Case {
    const char* name;
    std::string content, email, qq, mobile;
    bool user;
    std::string alert;  // "title|message", empty: none
    bool sends;
  };
  const std::string ok = "能用吗";
  // The 200 limit counts UTF-16 units. Each emoji is a surrogate pair, so 100 emoji count 200
  // units and pass, while 101 count 202 and are refused. A lone line break is accepted as content.
  // Without a stored uid nothing is sent and no alert shows.
  const Case cases[] = {
      {"201 characters", repeat("字", 201), "", "", "13800138000", true, "不能发送|详细反馈内容超过200个字符", false},
      {"200 characters", repeat("字", 200), "", "", "13800138000", true, "", true},
      {"101 emoji are 202 units", repeat("😀", 101), "", "", "13800138000", true, "不能发送|详细反馈内容超过200个字符",
       false},
      {"100 emoji are 200 units", repeat("😀", 100), "", "", "13800138000", true, "", true},
      {"empty content", "", "a@b.cn", "", "", true, "不能发送|详细反馈内容不能为空", false},
      {"a line break only", "\n", "", "12345", "", true, "", true},
      {"no contact", ok, "", "", "", true, "不能发送|邮箱、QQ或者手机号码联系方式必需填写其中一个", false},
      {"invalid e-mail", ok, "abc", "", "", true, "填写错误|请检查是否填写有效邮箱格式", false},
      {"QQ with letters", ok, "", "12a45", "", true, "不能发送|请正确填写QQ号码格式", false},
      {"QQ with a minus", ok, "", "-1234", "", true, "不能发送|请正确填写QQ号码格式", false},
      {"invalid mobile", ok, "", "", "23800138000", true, "填写错误|请检查是否填写有效手机格式", false},
      {"no stored user", ok, "a@b.cn", "", "", false, "", false},
      {"all three valid", ok, "a@b.cn", "10001", "13800138000", true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so that history holds only the alert this case produced.
    ui::AlertQueue::shared().reset();
    // A case without a user stores no uid at all rather than an empty one.
    Tool::SaveUID(c.user ? base::Value(favfeedtest::kUid) : std::nullopt);
    open();
    // Taken after open() because the request count keeps growing across cases in the same front.
    const std::size_t before = sent();
    send(c.content, c.email, c.qq, c.mobile);
    EXPECT_EQ(sent() - before, c.sends ? 1u : 0u);
    auto& history = ui::AlertQueue::shared().history();
    // A successful send shows exactly one alert, and it is the reply's, never a validation alert.
    if (c.sends) {
      ASSERT_EQ(history.size(), 1u);
      EXPECT_EQ(history[0]->title().value_or(""), "接受反馈信息成功");
    } else if (c.alert.empty()) {
      EXPECT_TRUE(history.empty());
    } else {
      ASSERT_EQ(history.size(), 1u);
      EXPECT_EQ(history[0]->title().value_or("") + "|" + history[0]->message().value_or(""), c.alert);
      EXPECT_EQ(history[0]->buttonTitles(), std::vector<std::string>{"确定"});
    }
    // Both references go, so the next open() starts from a screen that has not kept any state from
    // this case.
    screen_.reset();
    window_.reset();
  }
}

TEST_F(FeedbackTest, SendsTheFormAndShowsTheReply) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  Tool::SaveAccount(base::Json("demo"), "account");
  open();
  // The &, = and + must reach the service unchanged, so the form body has to escape them.
  send("页面打不开 & 闪退 = bug+1", "", "", "13800138000");
  auto r = front_->lastRequest("feedback.action");
  ASSERT_TRUE(r);
  // The service recomputed the sign over the sent values and found it matching.
  EXPECT_TRUE(r->signChecked && r->signValid);
  EXPECT_EQ(r->field("uid"), favfeedtest::kUid);
  EXPECT_EQ(r->field("deviceId"), coretest::kIdfa);
  EXPECT_EQ(r->field("platType"), "2");
  EXPECT_EQ(r->field("account"), "demo");
  EXPECT_EQ(r->field("title"), "兑换类型");  // no type chosen
  EXPECT_EQ(r->field("content"), "页面打不开 & 闪退 = bug+1");
  EXPECT_EQ(r->field("mobile"), "13800138000");
  // Contact fields left blank are still sent, with empty values.
  for (const char* empty : {"email", "qq"}) {
    EXPECT_TRUE(r->has(empty));
    EXPECT_EQ(r->field(empty), "");
  }
  // alertTexts() joins the title, message and button titles with "|".
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"接受反馈信息成功|收到,谢谢|确定"});
  // The form stays as it was; the same feedback may go again.
  EXPECT_EQ(screen_->questionText->text(), "页面打不开 & 闪退 = bug+1");
  // The alert is dismissed first; the unchanged form is then sent again, and the service stores
  // both feedbacks.
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  ASSERT_EQ(ui::tapView(*screen_->sendBut), ui::TapResult::Control);
  loop().runUntilIdle();
  EXPECT_EQ(sent(), 2u);
  EXPECT_EQ(service_->state()["feedbacks"].size(), 2u);
}

// A reply with an errMsg, or with an empty or missing message, shows nothing and keeps
// canRequestOpenApp set. A failed transfer or a reply that is not JSON also shows nothing, but
// clears the flag.
TEST_F(FeedbackTest, AnswersThatShowNothing) {
  struct Case {
    const char* name;
    Script script;
    bool clearsFlag;
  };
  const Case cases[] = {
      {"errMsg", Script::json({{"errMsg", "0"}, {"message", "不会显示"}}), false},
      {"empty message", Script::json({{"errMsg", ""}, {"message", "(null)"}}), false},
      {"no message", Script::json({{"errMsg", nullptr}}), false},
      {"transfer fails", Script::fail("offline"), true},
      {"answer not JSON", Script::raw(500, "text/html", "oops"), true},
  };
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before each case, so a clear caused by the previous case cannot mask this one.
    Tool::appDlg()->canRequestOpenApp = true;
    // Only the next feedback request gets this script; later ones are served normally.
    front_->scriptOnce("feedback.action", c.script);
    open();
    send("内容", "", "10001", "");
    EXPECT_TRUE(ui::AlertQueue::shared().history().empty());
    EXPECT_EQ(Tool::appDlg()->canRequestOpenApp, !c.clearsFlag);
  }
}

// The request's handlers keep the screen until they have run, also when the right menu has
// replaced it meanwhile; the answer is handled as on a screen still shown.
TEST_F(FeedbackTest, AnswerAfterTheScreenWasReplacedIsHandled) {
  struct Case {
    const char* name;
    Script script;
    std::vector<std::string> alerts;
    bool flag;  // canRequestOpenApp afterwards
  };
  const Case cases[] = {
      {"reply", Script::serve(1.0), {"接受反馈信息成功|收到,谢谢|确定"}, true},
      {"transfer fails", Script::fail("offline", 1.0), {}, false},
  };
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AlertQueue::shared().reset();
    Tool::appDlg()->canRequestOpenApp = true;
    front_->scriptOnce("feedback.action", c.script);
    open();
    send("内容", "", "10001", "");
    // Watches the screen's lifetime without keeping it alive.
    std::weak_ptr<FeedbackViewCtrl> weak = screen_;
    // After the root is replaced and the test drops screen_, only the pending request handler can
    // still own the screen.
    window_->setRootViewController(BaseNavCtrl::make(std::make_shared<ui::ViewController>()));
    screen_.reset();
    // The scripts delay the answer by 1.0 s. At 0.5 s it is still pending; at 1.5 s it has been
    // handled.
    loop().fastForwardBy(0.5);
    EXPECT_FALSE(weak.expired()) << "the pending handler must hold the screen";
    loop().fastForwardBy(1.0);
    EXPECT_EQ(alertTexts(), c.alerts);
    EXPECT_EQ(Tool::appDlg()->canRequestOpenApp, c.flag);
    // Once the answer is handled, nothing holds the screen any longer.
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(FeedbackTest, TypeChoice) {
  Tool::SaveUID(base::Json(favfeedtest::kUid));
  open();
  ASSERT_EQ(ui::tapView(*screen_->changeTypeButton), ui::TapResult::Control);
  auto sheet = ui::ActionSheet::frontmost();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title().value_or(""), "反馈类型");
  // The sheet offers three types plus Cancel, under the title checked on the line above.
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"应用运行错误", "其他问题", "意见与建议", "取消"}));
  ASSERT_TRUE(sheet->tapButton("意见与建议"));
  loop().runUntilIdle();
  // The button shows a different text from the chosen entry, while typeTitle(), the value sent as
  // title, is the entry itself.
  EXPECT_EQ(screen_->changeTypeButton->currentTitle().value_or(""), "改进与建议");
  EXPECT_EQ(screen_->typeTitle(), "意见与建议");

  // Cancelling changes nothing.
  ASSERT_EQ(ui::tapView(*screen_->changeTypeButton), ui::TapResult::Control);
  // Tapping Cancel must leave both the button title and typeTitle() as they were.
  ASSERT_TRUE(ui::ActionSheet::frontmost()->tapButton("取消"));
  loop().runUntilIdle();
  EXPECT_EQ(screen_->changeTypeButton->currentTitle().value_or(""), "改进与建议");
  send("内容", "", "10001", "");
  EXPECT_EQ(front_->lastRequest("feedback.action")->field("title"), "意见与建议");
  // The success alert is dismissed so the next sheet becomes the frontmost.
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));

  ASSERT_EQ(ui::tapView(*screen_->changeTypeButton), ui::TapResult::Control);
  ASSERT_TRUE(ui::ActionSheet::frontmost()->tapButton("应用运行错误"));
  // No idle run happens before this check, so the choice must take effect during the tap itself.
  EXPECT_EQ(screen_->changeTypeButton->currentTitle().value_or(""), "应用运行错误");
  EXPECT_EQ(screen_->typeTitle(), "应用运行错误");
}

TEST_F(FeedbackTest, TextDictionaryFillsTheLinesAndTheHotline) {
  // Without the file the interface file's texts stay and nothing is dialled.
  open();
  // Without the file, tapping the hotline label still hits its gesture, but no URL is opened.
  EXPECT_EQ(screen_->phoneLab->textOrEmpty(), "反馈热线:");
  EXPECT_EQ(screen_->qqGroupLab->textOrEmpty(), "官方Q群:");
  EXPECT_EQ(ui::tapView(*screen_->phoneLab), ui::TapResult::Gesture);
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());

  // Uses the key = value .strings format. The shown text gains a 0755- prefix, while the dialled
  // URL carries the bare number.
  writeText("\"phoneOffi\" = \"83211234\";\n\"qqFbGroup\" = \"284761035\";\n");
  open();
  EXPECT_EQ(screen_->phoneLab->textOrEmpty(), "反馈热线:0755-83211234");
  EXPECT_EQ(screen_->qqGroupLab->textOrEmpty(), "官方Q群:284761035");
  EXPECT_EQ(ui::tapView(*screen_->phoneLab), ui::TapResult::Gesture);
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"tel:83211234"});

  // A dictionary without the keys, or one that is not readable, leaves the lines alone.
  for (const char* body : {"\"other\" = \"1\";", "\"phoneOffi\" = "}) {
    SCOPED_TRACE(body);
    writeText(body);
    open();
    EXPECT_EQ(screen_->phoneLab->textOrEmpty(), "反馈热线:");
    EXPECT_EQ(screen_->qqGroupLab->textOrEmpty(), "官方Q群:");
    EXPECT_FALSE(screen_->hotline());
  }
  // Nor does a file that cannot be read at all (a folder in its place).
  ASSERT_TRUE(std::filesystem::remove(base::Files::documentsDir() / "Text.strings"));
  // A folder in the file's place makes reading fail instead of returning an empty dictionary.
  ASSERT_TRUE(std::filesystem::create_directory(base::Files::documentsDir() / "Text.strings"));
  open();
  EXPECT_EQ(screen_->phoneLab->textOrEmpty(), "反馈热线:");
  EXPECT_EQ(screen_->qqGroupLab->textOrEmpty(), "官方Q群:");
  EXPECT_FALSE(screen_->hotline());
}

TEST_F(FeedbackTest, OnlyAPlainNumberIsDialled) {
  // All of these are refused: strings with letters, @, ?, /, ;, spaces or backslashes, strings
  // made only of separators, and strings ending in one. The accepted numbers are digits with an
  // optional leading + and inner hyphens.
  for (const char* hostile :
       {"123@evil.example", "8321?x=1", "//evil.example/1", "1234;5", "1 2", "--", "+", "83211234\\nhttp://x", "12-"}) {
    SCOPED_TRACE(hostile);
    writeText(std::string("\"phoneOffi\" = \"") + hostile + "\";");
    open();
    // Called directly, so the check holds even without a tap.
    screen_->myPhoneCall();
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  }
  for (const char* number : {"83211234", "+86-755-83211234", "400-800-1234"}) {
    EXPECT_TRUE(FeedbackViewCtrl::isDialableNumber(number)) << number;
  }
}

// The two screens differ by 88 points. The form grows by fixed amounts: the content field is 30
// taller, and the tip, e-mail field, name image and send button move 35, 40, 60 and 70 points
// lower.
TEST_F(FeedbackTest, TallScreenStretchesTheForm) {
  ui::Screen::setSize(ui::Size(320, 480));
  open();
  const auto mail480 = screen_->mailText->frame();
  const auto send480 = screen_->sendBut->frame();
  const auto text480 = screen_->questionText->frame();
  const auto tip480 = screen_->tipLab->frame();
  const auto name480 = screen_->nameImage->frame();
  ui::Screen::setSize(ui::Size(320, 568));
  open();
  EXPECT_EQ(screen_->questionText->frame().height(), text480.height() + 30);
  EXPECT_EQ(screen_->tipLab->frame().y(), tip480.y() + 35);
  EXPECT_EQ(screen_->mailText->frame().y(), mail480.y() + 40);
  EXPECT_EQ(screen_->nameImage->frame().y(), name480.y() + 60);
  EXPECT_EQ(screen_->sendBut->frame().y(), send480.y() + 70);
}

// On a 480-point screen (system 7.1 and 7.0 alike: the form lies below the bar) the form is
// taller than what shows of it: a finger scrolls it until each control and service line shows
// whole, and each then takes a tap with nothing laid over it; the hotline line dials.
TEST_F(FeedbackTest, OnAShortScreenAFingerReachesEveryControlAndLine) {
  // With either system version the view starts 64 points below the window top, under the bars.
  for (const char* version : {"7.1", "7.0"}) {
    SCOPED_TRACE(version);
    ui::Screen::setSize(ui::Size(320, 480));
    device::Device::facts().systemVersion = version;
    ui::Application::shared().reset();
    writeText("\"phoneOffi\" = \"83211234\";\n\"qqFbGroup\" = \"12345678\";\n");
    open();
    ASSERT_EQ(testsupport::inWindow(*screen_->view()).y(), 64);
    // At rest the hotline line is off screen, so reaching it needs the scrolling the loop
    // performs.
    EXPECT_FALSE(testsupport::showsWholeHeight(*screen_->phoneLab)) << "below the screen's bottom at rest";

    const std::pair<const char*, std::shared_ptr<ui::View>> controls[] = {
        {"type", screen_->changeTypeButton}, {"content", screen_->questionText},
        {"e-mail", screen_->mailText},       {"QQ", screen_->qqText},
        {"mobile", screen_->phoneText},      {"name", screen_->nameText},
        {"send", screen_->sendBut},          {"QQ group", screen_->qqGroupLab},
        {"hotline", screen_->phoneLab}};
    for (const auto& [what, view] : controls) {
      SCOPED_TRACE(what);
      // Scrolls as a finger would until the view shows whole; takesATap then checks that a tap at
      // that spot reaches the view and nothing lies over it.
      EXPECT_TRUE(testsupport::scrollUntilShownWhole(*window_, *screen_->scrollView, *view))
          << "at " << testsupport::describe(testsupport::inWindow(*view)) << " only "
          << testsupport::describe(ui::visiblePart(*view)) << " shows";
      EXPECT_TRUE(testsupport::takesATap(*window_, *view));
    }
    EXPECT_EQ(ui::displayedText(*screen_->phoneLab), "反馈热线:0755-83211234");
    // Taps the centre of what is visible, so the scrolled position is what counts.
    EXPECT_EQ(ui::tap(*window_, ui::visiblePart(*screen_->phoneLab).center()), ui::TapResult::Gesture);
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"tel:83211234"});
  }
}

TEST_F(FeedbackTest, KeyboardKeepsTheFieldInSightAndReturnWalksTheFields) {
  open();
  auto scroll = screen_->scrollView;
  // The keyboard (216) leaves 568 - 64 - 216 = 288 points: the e-mail field (y 220) fits.
  ASSERT_TRUE(screen_->mailText->becomeFirstResponder());
  // The screen records 2 while the e-mail field is active and 0 once QQ takes over.
  EXPECT_EQ(screen_->textFieldFlag(), 2);
  EXPECT_EQ(scroll->contentInset(), ui::EdgeInsets(0, 0, 216, 0));
  EXPECT_EQ(screen_->visibleRect(), ui::Rect(0, 0, 320, 288));
  EXPECT_EQ(scroll->contentOffset().y, 0);

  // Return: QQ, mobile, then the name field (y 365, bottom 395), which is scrolled up.
  EXPECT_TRUE(screen_->mailText->pressReturn());
  EXPECT_TRUE(screen_->qqText->isFirstResponder());
  EXPECT_EQ(screen_->textFieldFlag(), 0);
  EXPECT_TRUE(screen_->qqText->pressReturn());
  EXPECT_TRUE(screen_->phoneText->isFirstResponder());
  EXPECT_TRUE(screen_->phoneText->pressReturn());
  EXPECT_TRUE(screen_->nameText->isFirstResponder());
  const auto name = screen_->nameText->frame();
  // The name field's bottom is aligned with the top of the keyboard. With a maxY of 395 the offset
  // is 395 - 288 = 107.
  EXPECT_EQ(scroll->contentOffset().y, name.maxY() - 288);
  // From the name field the keyboard closes and the insets go back.
  EXPECT_TRUE(screen_->nameText->pressReturn());
  EXPECT_FALSE(ui::isKeyboardVisible());
  // Dismissing the keyboard resets the bottom inset to zero.
  EXPECT_EQ(scroll->contentInset(), ui::EdgeInsets());

  // The content: Return closes the keyboard and the line break stays.
  EXPECT_FALSE(screen_->questionText->typeText("第一行\n第二行"));
  EXPECT_EQ(screen_->questionText->text(), "第一行\n");
  EXPECT_FALSE(ui::isKeyboardVisible());

  // Observers go with the screen.
  EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount("UIKeyboardDidShowNotification"), 1u);
  window_.reset();
  screen_.reset();
  EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount("UIKeyboardDidShowNotification"), 0u);
}

}  // namespace
