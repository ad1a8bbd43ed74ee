// The exchange form: fills from the stored balances and the text dictionary, the kind choice,
// the submit checks and the confirmation, the fields' Return key and the keyboard.

#include <filesystem>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_render.h"
#include "tests/account/exchange_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

using exchangetest::ExchangeTest;

// Only initWithNibName() makes the screen.
static_assert(!std::is_default_constructible_v<MainExchangeViewCtrl>);
// Construction from a string is ruled out as well, so no constructor can bypass the factory.
static_assert(!std::is_constructible_v<MainExchangeViewCtrl, std::string>);

// A missing label text reads as "<nil>", which keeps an unset text distinct from an empty one.
std::string labelText(const std::shared_ptr<ui::Label>& l) { return l->text().value_or("<nil>"); }

// The label shows exchange on the QQ and Alipay pages and donation on the gift page. The amount
// field takes the balance divided by the page's unit (100000, or 10000 for gifts) when that
// quotient is at least 2. A quotient of 1 leaves "7" in place: 199999 gives 1, and 35000 gives 3.
TEST_F(ExchangeTest, BalanceAndSuggestionFollowTheStoredBalances) {
  struct Case {
    const char* name;
    std::int64_t exchange, donation;
    int kind;
    std::string label, amount;  // amount field before: "7"
  };
  const Case cases[] = {
      {"QQ 250000 suggests 2", 250000, 0, 1, "250000", "2"},
      {"QQ 199999 keeps the field", 199999, 0, 1, "199999", "7"},
      {"Alipay 250000 suggests 2", 250000, 0, 2, "250000", "2"},
      {"gift 35000 suggests 3", 0, 35000, 3, "35000", "3"},
      {"gift 19999 keeps the field", 0, 19999, 3, "19999", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the defaults keeps one case's stored balances and accounts out of the next.
    base::UserDefaults::resetStandard();
    storeUser(c.exchange, c.donation);
    open();
    screen_->wantTo->setText("7");
    if (c.kind == 2) screen_->selectType2();
    if (c.kind == 3) screen_->selectType3();
    if (c.kind == 1) screen_->selectType1();
    EXPECT_EQ(labelText(screen_->canExchLab), c.label);
    EXPECT_EQ(screen_->wantTo->text(), c.amount);
  }
}

// Text.strings supplies each page's title, explanation and minimum; the screen opens on page 1
// with the QQ explanation.
TEST_F(ExchangeTest, TextDictionaryGivesTitlesExplanationsAndMinimums) {
  writeText(textStrings());
  storeUser(0, 0);
  open();
  EXPECT_EQ(screen_->typy(), 1);
  EXPECT_EQ(screen_->detailText->text(), "QQ说明");
  EXPECT_EQ(screen_->qqAtLease(), 2);
  EXPECT_EQ(screen_->alAtLease(), 3);
  EXPECT_EQ(screen_->prAtLease(), 1);

  struct Step {
    // Member pointers let one table drive each selector and reach that page's image.
    void (MainExchangeViewCtrl::*select)();
    int typy;
    const char *title, *detail, *tip1, *tip2;
    std::shared_ptr<ui::ImageView> MainExchangeViewCtrl::*image;
  };
  const Step steps[] = {
      {&MainExchangeViewCtrl::selectType2, 2, "支付宝兑换", "支付宝说明",
       "-输入要兑换金额数目(单位:元):", "-输入要兑换的支付宝账号:", &MainExchangeViewCtrl::alipayImage},
      {&MainExchangeViewCtrl::selectType3, 3, "赠送拓币", "赠送说明",
       "-输入要赠送的拓币数目(单位:万):", "-输入要赠送的人拓瑞ID号:", &MainExchangeViewCtrl::presentImage},
      {&MainExchangeViewCtrl::selectType1, 1, "Q币兑换", "QQ说明",
       "-输入要兑换Q币数目(单位:个):", "-输入要兑换的QQ账号:", &MainExchangeViewCtrl::qqImage},
  };
  for (const auto& s : steps) {
    ((*screen_).*s.select)();
    EXPECT_EQ(screen_->typy(), s.typy);
    EXPECT_EQ(labelText(screen_->bTitle), s.title);
    EXPECT_EQ(screen_->detailText->text(), s.detail);
    EXPECT_EQ(labelText(screen_->tipLab1), s.tip1);
    EXPECT_EQ(labelText(screen_->tipLab2), s.tip2);
    // The selection marker moves to the x of the chosen page's image.
    EXPECT_EQ(screen_->selectView->frame().minX(), ((*screen_).*s.image)->frame().minX());
  }
}

TEST_F(ExchangeTest, MissingOrBrokenDictionary) {
  storeUser(0, 0);
  // With no dictionary the title from the nib stays, but choosing a page blanks it and every
  // minimum reads 0.
  open();  // no file: the nib's texts stay until a kind is chosen
  EXPECT_EQ(labelText(screen_->bTitle), "Q币兑换");
  screen_->selectType2();
  EXPECT_EQ(labelText(screen_->bTitle), "");
  EXPECT_EQ(screen_->alAtLease(), 0);

  writeText(textStrings());
  // viewWillAppear() reads the file again each time, so edits on disk take effect on the next
  // appearance.
  screen_->viewWillAppear(false);
  EXPECT_EQ(screen_->alAtLease(), 3);
  writeText("\"QQExTitle\" = ");  // not a readable dictionary
  screen_->viewWillAppear(false);
  EXPECT_EQ(screen_->alAtLease(), 0);
  EXPECT_EQ(screen_->detailText->text(), "");

  // A file that cannot be read at all (a folder in its place) is as empty as a broken one.
  writeText(textStrings());
  screen_->viewWillAppear(false);
  ASSERT_EQ(screen_->alAtLease(), 3);
  ASSERT_TRUE(std::filesystem::remove(base::Files::documentsDir() / "Text.strings"));
  // A directory at the file's path makes the read fail outright.
  ASSERT_TRUE(std::filesystem::create_directory(base::Files::documentsDir() / "Text.strings"));
  screen_->viewWillAppear(false);
  EXPECT_EQ(screen_->alAtLease(), 0);
  EXPECT_EQ(screen_->detailText->text(), "");
}

TEST_F(ExchangeTest, TurnsAndTapsChooseTheKind) {
  storeUser(0, 0);
  open();
  struct Turn {
    bool right;
    int from, to;
  };
  // Turning right cycles 1→2→3→1 and turning left goes the other way, with both wrapping around.
  const Turn turns[] = {{true, 1, 2}, {true, 2, 3}, {true, 3, 1}, {false, 1, 3}, {false, 3, 2}, {false, 2, 1}};
  for (const auto& t : turns) {
    ASSERT_EQ(screen_->typy(), t.from);
    t.right ? screen_->turnRight(nullptr) : screen_->turnLeft(nullptr);
    EXPECT_EQ(screen_->typy(), t.to);
  }
  // The choices answer taps on their images and labels.
  EXPECT_NE(ui::tapView(*screen_->preLab), ui::TapResult::Nothing);
  EXPECT_EQ(screen_->typy(), 3);
  EXPECT_NE(ui::tapView(*screen_->alipayImage), ui::TapResult::Nothing);
  EXPECT_EQ(screen_->typy(), 2);
}

TEST_F(ExchangeTest, StoredAccountsPrefillTheAccountField) {
  storeUser(0, 0);
  open();
  screen_->distination->setText("typed");
  // Without a stored account, the QQ page keeps what was typed, while the gift page empties the
  // field.
  screen_->selectType1();  // no stored QQ account: the field keeps its text
  EXPECT_EQ(screen_->distination->text(), "typed");
  screen_->selectType3();  // no stored recipient: emptied
  EXPECT_EQ(screen_->distination->text(), "");
  screen_->distination->setText("777");
  screen_->selectType1();
  EXPECT_EQ(screen_->distination->text(), "777");

  Tool::SaveAccount(base::Json("12345"), "toUid");
  Tool::SaveAccount(base::Json("(null)"), "alipayAccount");
  Tool::SaveAccount(base::Json("88888"), "qqAccount");
  // A stored "(null)" counts as no account, so the Alipay page keeps the typed "777".
  screen_->selectType2();  // "(null)" counts as empty
  EXPECT_EQ(screen_->distination->text(), "777");
  screen_->selectType3();
  EXPECT_EQ(screen_->distination->text(), "12345");
  screen_->selectType1();
  EXPECT_EQ(screen_->distination->text(), "88888");
}

// Each case's input fails the check it names and also the checks that come after it, so a
// program that ran the checks in another order would show another alert.
TEST_F(ExchangeTest, SubmitChecksInOrder) {
  struct Case {
    const char* name;
    int kind;
    std::int64_t exchange;
    bool account;  // a stored "account"
    std::string amount, to, pass;
    std::string alert;  // "title|message"; "confirm" for the confirmation
  };
  // Without a stored login account, the register alert comes before every other check.
  const std::string register_ = "不能提交|请前往注册页面注册账号";
  // Minimums of the dictionary below: QQ 2, Alipay 3, gift 5. The stored user is 100001.
  const Case cases[] = {
      {"no stored account, empty password, amount 1.5", 1, 900000, false, "1.5", "10001", "", register_},
      {"empty password, amount 1.5", 1, 900000, true, "1.5", "10001", "", "不能提交|数据为空"},
      {"empty account field, amount 1.5", 1, 900000, true, "1.5", "", "pw", "不能提交|数据为空"},
      {"amount 5.5 above balance 1, QQ with letters", 1, 150000, true, "5.5", "10a01", "pw", "提示|请输入数字"},
      {"QQ above balance 0 and below minimum, QQ with letters", 1, 50000, true, "1", "10a01", "pw",
       "不能提交|超过自身拥有可兑换的拓币"},
      {"QQ amount 0, QQ with letters", 1, 900000, true, "0", "10a01", "pw", "不能提交|兑换Q币至少2个以上"},
      {"QQ below minimum, QQ with letters", 1, 900000, true, "1", "10a01", "pw", "不能提交|兑换Q币至少2个以上"},
      {"QQ account with letters", 1, 900000, true, "2", "10a01", "pw", "提示|请输入正确的QQ号码"},
      {"QQ ok", 1, 900000, true, "2", "10001", "pw", "confirm"},
      {"Alipay below minimum, above balance 1, Chinese account", 2, 150000, true, "2", "丁@b.cn", "pw",
       "不能提交|少于3元不可以兑现"},
      {"Alipay above balance 1, Chinese account", 2, 150000, true, "4", "丁@b.cn", "pw",
       "不能提交|超过自身拥有可兑换的拓币"},
      {"Alipay Chinese account, not an e-mail address", 2, 900000, true, "3", "丁@b.cn", "pw",
       "请输入正确的账号|账号包含中文或其他非法字符"},
      {"Alipay bad mobile", 2, 900000, true, "3", "2380013800", "pw", "填写错误|请检查是否填写有效手机格式"},
      {"Alipay bad e-mail", 2, 900000, true, "3", "a@b", "pw", "填写错误|请检查是否填写有效邮箱格式"},
      {"Alipay mobile ok", 2, 900000, true, "3", "13800138000", "pw", "confirm"},
      {"gift below minimum, above balance 2, nine digits", 3, 20000, true, "3", "123456789", "pw",
       "不能赠送|可赠送的拓币数至少5万以上"},
      {"gift above exchange / 10000, nine digits", 3, 600000, true, "61", "123456789", "pw",
       "不能赠送|超过自身拥有的拓币"},
      {"gift nine digits that read as the own ID", 3, 600000, true, "30", "000100001", "pw",
       "不能赠送|请填写正确的拓瑞ID号"},
      {"gift to self", 3, 600000, true, "30", "00100001", "pw", "不能赠送|请填写除了自己以外的拓瑞ID号"},
      {"gift against exchange, not donation", 3, 600000, true, "30", "12345678", "pw", "confirm"},
  };
  std::string dictionary = textStrings();
  const std::string giftMinimum = "\"prAtlease\" = \"1\"";
  ASSERT_NE(dictionary.find(giftMinimum), std::string::npos);
  // The gift minimum is raised from 1 to 5 so that a gift of 3 falls below it.
  dictionary.replace(dictionary.find(giftMinimum), giftMinimum.size(), "\"prAtlease\" = \"5\"");
  writeText(dictionary);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::UserDefaults::resetStandard();
    ui::AlertQueue::shared().reset();
    storeUser(c.exchange, 0);
    // Removing the stored "account" makes the form refuse with the register alert.
    if (!c.account) Tool::SaveAccount(std::nullopt, "account");
    open();
    if (c.kind == 2) screen_->selectType2();
    if (c.kind == 3) screen_->selectType3();
    submit(c.amount, c.to, c.pass);
    const auto texts = alertTexts();
    // Each submit raises exactly one alert: either a refusal or the confirmation.
    ASSERT_EQ(texts.size(), 1u);
    if (c.alert == "confirm") {
      EXPECT_TRUE(hudShowing());
      EXPECT_EQ(texts[0].find(c.kind == 3 ? "确认提交赠送申请|" : "确认提交申请兑换|"), 0u) << texts[0];
    } else {
      EXPECT_EQ(texts[0], c.alert + "|确定");
      EXPECT_FALSE(hudShowing());
      EXPECT_EQ(screen_->password->text(), c.pass);  // the form keeps the input
    }
  }
  // No case answers a confirmation, so nothing is ever sent.
  EXPECT_TRUE(front_->requests().empty());
}

TEST_F(ExchangeTest, WithoutDictionaryTheMinimumsAreZero) {
  storeUser(900000, 0);
  open();
  // The QQ-coin page still refuses an amount of 0; the Alipay page lets it through to the account checks.
  submit("0", "10001", "pw");
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"不能提交|兑换Q币至少0个以上|确定"});
  ui::AlertQueue::shared().reset();
  screen_->selectType2();
  submit("0", "13800138000", "pw");
  ASSERT_EQ(alertTexts().size(), 1u);
  EXPECT_EQ(alertTexts()[0].find("确认提交申请兑换|确定要兑换0元到"), 0u) << alertTexts()[0];
  EXPECT_TRUE(hudShowing());
}

// With nothing stored at all, the button raises no alert and no HUD.
TEST_F(ExchangeTest, NoStoredUserMeansTheButtonDoesNothing) {
  open();
  submit("2", "10001", "pw");
  EXPECT_TRUE(alertTexts().empty());
  EXPECT_FALSE(hudShowing());
}

// Each kind's confirmation quotes the amount and target in its own wording. The HUD shows the
// matching progress text, and the network activity indicator is on.
TEST_F(ExchangeTest, ConfirmationTexts) {
  struct Case {
    int kind;
    std::string amount, to, hud, text;
  };
  const Case cases[] = {
      {1, "3", "10001", "正在提交兑换...", "确认提交申请兑换|确定要兑换3个Q币到\n\"10001\"\n这个QQ号上?|取消|确定"},
      {2, "3", "a@b.cn", "正在提交兑换...",
       "确认提交申请兑换|确定要兑换3元到\n\"a@b.cn\"\n这个支付宝账号上?|取消|确定"},
      {3, "25", "100002", "正在提交赠送...", "确认提交赠送申请|确定要赠送25万到\n\"100002\"\n这个拓瑞ID号?|取消|确定"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ui::AlertQueue::shared().reset();
    storeUser(900000, 0);
    open();
    if (c.kind == 2) screen_->selectType2();
    if (c.kind == 3) screen_->selectType3();
    submit(c.amount, c.to, "pw");
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_EQ(alertTexts()[0], c.text);
    ASSERT_TRUE(screen_->HUD());
    EXPECT_EQ(screen_->HUD()->labelText(), c.hud);
    EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  }
}

// Return moves focus from the amount to the account field. The account field refuses anything but
// digits, even on the Alipay page: it shows an alert and keeps focus. Digits move focus on to the
// password, and Return there dismisses the keyboard.
TEST_F(ExchangeTest, ReturnKeyMovesThroughDigitFieldsOnly) {
  storeUser(0, 0);
  open();
  screen_->selectType2();
  ASSERT_TRUE(screen_->wantTo->typeText("3"));
  EXPECT_TRUE(screen_->wantTo->pressReturn());
  EXPECT_TRUE(screen_->distination->isFirstResponder());
  screen_->distination->setText("a@b.cn");  // an e-mail address is refused here, also on the Alipay page
  EXPECT_FALSE(screen_->distination->pressReturn());
  EXPECT_TRUE(screen_->distination->isFirstResponder());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"提示|请输入数字|确定"});
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  screen_->distination->setText("13800138000");
  EXPECT_TRUE(screen_->distination->pressReturn());
  EXPECT_TRUE(screen_->password->isFirstResponder());
  EXPECT_TRUE(screen_->password->pressReturn());
  EXPECT_FALSE(screen_->password->isFirstResponder());
}

TEST_F(ExchangeTest, KeyboardInsetsAndVisibleArea) {
  storeUser(0, 0);
  open();
  // The keyboard height is set before a field takes focus, so the screen sees 216 when the
  // keyboard shows.
  ui::setKeyboardHeight(216);
  ASSERT_TRUE(screen_->password->becomeFirstResponder());
  loop().runUntilIdle();
  EXPECT_EQ(screen_->keyBoardHeight(), 216);
  // 568 - 171 - 216 leaves a visible height of 181.
  const double visible = 568 - 171 - 216;
  EXPECT_EQ(screen_->frameRect(), ui::Rect(0, 0, 320, visible));
  EXPECT_EQ(screen_->mainScrollView->contentInset().bottom, 216);
  const ui::Rect f = screen_->password->frame();
  // The scroll puts the password's bottom 10 points above the visible bottom: the offset is maxY -
  // 181 + 10.
  EXPECT_EQ(screen_->mainScrollView->contentOffset().y, f.maxY() - visible + 10);

  screen_->password->resignFirstResponder();
  loop().runUntilIdle();
  EXPECT_EQ(screen_->mainScrollView->contentInset().bottom, 0);
  // Hiding the keyboard removes the inset but leaves the scroll offset where it was.
  EXPECT_EQ(screen_->mainScrollView->contentOffset().y, f.maxY() - visible + 10);  // the offset stays
}

// On a 568-point-high screen the first appearance moves the form down, each control by its own
// amount, and the prompts sit right above their rows; a return from a pushed page moves nothing.
TEST_F(ExchangeTest, TallScreenMovesTheFormOnce) {
  storeUser(0, 0);
  auto frames = [this] {
    const MainExchangeViewCtrl& s = *screen_;
    return std::vector<std::pair<std::string, ui::Rect>>{
        {"bTitle", s.bTitle->frame()},   {"detailText", s.detailText->frame()},
        {"image1", s.image1->frame()},   {"wantTo", s.wantTo->frame()},
        {"image2", s.image2->frame()},   {"distination", s.distination->frame()},
        {"image3", s.image3->frame()},   {"password", s.password->frame()},
        {"commitBut", s.commitBut->frame()}};
  };
  // Where the form lies on a screen of another height: as laid out, unmoved.
  ui::Screen::setSize(ui::Size(320, 667));
  open();
  const auto unmoved = frames();
  ui::Screen::setSize(ui::Size(320, 568));
  open();
  const auto moved = frames();
  const struct {
    double down, taller;
  } expected[] = {{3, 0}, {5, 20}, {15, 0}, {15, 0}, {20, 0}, {20, 0}, {25, 0}, {25, 0}, {30, 0}};
  ASSERT_EQ(moved.size(), std::size(expected));
  for (std::size_t i = 0; i < moved.size(); ++i) {
    SCOPED_TRACE(moved[i].first);
    const ui::Rect was = unmoved[i].second;
    EXPECT_EQ(moved[i].second,
              ui::Rect(was.x(), was.y() + expected[i].down, was.width(), was.height() + expected[i].taller));
  }
  // Each prompt's bottom edge touches the top of its row's image.
  EXPECT_EQ(screen_->tipLab1->frame().maxY(), screen_->image1->frame().minY());
  EXPECT_EQ(screen_->tipLab2->frame().maxY(), screen_->image2->frame().minY());
  EXPECT_EQ(screen_->tipLab3->frame().maxY(), screen_->image3->frame().minY());

  screen_->exchList(nullptr);  // a pushed page, then back
  loop().fastForwardBy(1.0);
  nav_->popViewControllerAnimated(false);
  loop().fastForwardBy(1.0);
  // Returning from the pushed page leaves every frame where the first appearance put it.
  EXPECT_EQ(frames(), moved);
}

// On a 480-point screen the form is taller than what shows of it: a finger scrolls it until each
// control shows whole, and each then takes a tap with nothing laid over it; the page buttons open
// their pages. On 7.1 the view lies below the opaque bar; on 7.0 it runs under the translucent
// one and the form starts below the bar, its foot at the screen's bottom.
TEST_F(ExchangeTest, OnAShortScreenAFingerReachesEveryControlOfTheForm) {
  const struct {
    const char* version;
    double viewTop;
  } cases[] = {{"7.1", 64}, {"7.0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ui::Screen::setSize(ui::Size(320, 480));
    device::Device::facts().systemVersion = c.version;
    storeUser(650000, 0);
    open();
    ASSERT_EQ(testsupport::inWindow(*screen_->view()).y(), c.viewTop);
    auto titled = [this](const char* title) {
      return ui::findViewWithText(*window_, title, ui::TextMatch::Exact, false);
    };
    const auto records = titled("兑换记录"), mustRead = titled("兑换必看");
    ASSERT_TRUE(records && mustRead);
    // At rest the 兑换必看 button does not show whole, so scrolling is needed to reach it.
    EXPECT_FALSE(testsupport::showsWholeHeight(*mustRead)) << "below the screen's bottom at rest";

    const std::pair<const char*, std::shared_ptr<ui::View>> controls[] = {{"<", titled("<")},
                                                                          {">", titled(">")},
                                                                          {"Q币", screen_->qqImage},
                                                                          {"支付宝", screen_->alipayImage},
                                                                          {"赠送", screen_->presentImage},
                                                                          {"wantTo", screen_->wantTo},
                                                                          {"distination", screen_->distination},
                                                                          {"password", screen_->password},
                                                                          {"提交", screen_->commitBut},
                                                                          {"兑换记录", records},
                                                                          {"兑换必看", mustRead}};
    for (const auto& [what, view] : controls) {
      SCOPED_TRACE(what);
      ASSERT_TRUE(view);
      // Each control must be scrolled fully into view and must then take a tap with nothing
      // covering it.
      EXPECT_TRUE(testsupport::scrollUntilShownWhole(*window_, *screen_->mainScrollView, *view))
          << "at " << testsupport::describe(testsupport::inWindow(*view)) << " only "
          << testsupport::describe(ui::visiblePart(*view)) << " shows";
      EXPECT_TRUE(testsupport::takesATap(*window_, *view));
    }
    for (const auto& page : {records, mustRead}) {
      const std::string title = ui::displayedText(*page);
      SCOPED_TRACE(title);
      ASSERT_TRUE(testsupport::scrollUntilShownWhole(*window_, *screen_->mainScrollView, *page));
      // The tap lands on the centre of the part actually shown and must hit a control that pushes
      // the page.
      ASSERT_EQ(ui::tap(*window_, ui::visiblePart(*page).center()), ui::TapResult::Control);
      loop().fastForwardBy(1.0);
      ASSERT_NE(nav_->topViewController(), screen_);
      EXPECT_EQ(nav_->topViewController()->title(), title);
      nav_->popViewControllerAnimated(false);
      loop().fastForwardBy(1.0);
    }
  }
}

TEST_F(ExchangeTest, AppearanceRefreshFillsTheChosenPage) {
  writeText(textStrings());
  storeUser(900000, 350000);
  Tool::SaveAccount(base::Json("10001"), "qqAccount");
  Tool::SaveAccount(base::Json("100002"), "toUid");
  open();
  // The gift page is chosen before a page is pushed and popped, so the refresh on reappearing must
  // keep that page.
  screen_->selectType3();
  screen_->mustKnow(nullptr);
  loop().fastForwardBy(1.0);
  nav_->popViewControllerAnimated(false);
  loop().fastForwardBy(1.0);
  EXPECT_EQ(screen_->typy(), 3);
  EXPECT_EQ(labelText(screen_->bTitle), "赠送拓币");
  EXPECT_EQ(screen_->detailText->text(), "赠送说明");
  // Back on the gift page, the label shows the stored donation and the field shows the stored
  // toUid.
  EXPECT_EQ(labelText(screen_->canExchLab), "350000");
  EXPECT_EQ(screen_->distination->text(), "100002");
}

// The first push of a fresh screen (its view loads during the push) already shows the screen's
// own 30 x 25 "navback" button in the drawn bar, not the stack's default back item; tapping it
// in the bar pops the screen.
TEST_F(ExchangeTest, FirstPushShowsTheNavbackButtonInTheBar) {
  auto home = std::make_shared<ui::ViewController>();
  // The root is given a title so that a default back item would draw as "< 沐岚"; the check below
  // rules that out.
  home->setTitle("沐岚");
  nav_ = BaseNavCtrl::make(home);
  window_ = ui::Window::make();
  window_->setRootViewController(nav_);
  window_->makeKeyAndVisible();
  loop().runUntilIdle();
  screen_ = MainExchangeViewCtrl::initWithNibName();
  // The view is still unloaded, so it loads during the push itself.
  ASSERT_FALSE(screen_->isViewLoaded());
  nav_->pushViewController(screen_, true);
  loop().fastForwardBy(1.0);

  auto& bar = nav_->navigationBar();
  const auto back = screen_->navigationItem().leftBarButtonItem;
  ASSERT_TRUE(back && back->customView());
  EXPECT_EQ(back->customView()->frame().size, ui::Size(30, 25));
  EXPECT_EQ(bar.titleText(), "兑换与赠送");
  EXPECT_FALSE(bar.showsBackItem());
  EXPECT_TRUE(bar.leftItem() == back);
  const std::string drawn = ui::renderScreen(*window_);
  EXPECT_NE(drawn.find("[nav] " + back->describe() + " | 兑换与赠送 |"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("< 沐岚"), std::string::npos) << drawn;
  // Replacing the left item does not switch off the swipe-back gesture.
  EXPECT_TRUE(nav_->interactivePopGestureRecognizer().isEnabled());

  ASSERT_TRUE(bar.leftItem() && bar.leftItem()->customView());
  // Tapping the custom button in the bar pops back to the root.
  EXPECT_EQ(ui::tapView(*bar.leftItem()->customView()), ui::TapResult::Control);
  loop().fastForwardBy(1.0);
  EXPECT_EQ(nav_->topViewController(), home);
}

}  // namespace
