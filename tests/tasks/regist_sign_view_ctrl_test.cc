/*
 * Drives the registration and daily sign-in screens through the task-screens fixture. Each test
 * pushes a screen, fills or taps it and moves the main loop on the manual clock. It then checks
 * the HUD text, the alerts, the requests the fake front end recorded, the stored account and the
 * home screen's canRequestOpenApp flag. Tests with several cases call TearDown and SetUp between
 * cases, so each case starts from fresh globals and a fresh screen.
 */
#include <gtest/gtest.h>

#include "platform/ui/progress_hud.h"
#include "tasks/regist_view_ctrl.h"
#include "tasks/sign_view_ctrl.h"
#include "tests/tasks/task_screens_fixture.h"

namespace taskscreenstest {
namespace {

// Wraps a JSON object as the ListModel a task screen is given.
std::shared_ptr<ListModel> record(base::Json json) {
  return BaseModel::initWithContent<ListModel>(base::Value(std::move(json)));
}

class RegistTest : public TaskScreensTest {
 protected:
  void open() {
    screen_ = RegistViewCtrl::initWithNibName();
    screen_->setListModel(record({{"id", 2}, {"payCon", "注册即送拓币"}, {"priceOut1", 30}, {"priceOut2", "20"}}));
    push(screen_);
  }
  void fill(const std::string& name, const std::string& pass, const std::string& again) {
    screen_->nameText()->setText(name);
    screen_->passText()->setText(pass);
    screen_->twicePassText()->setText(again);
  }
  // Answers a marker when no HUD is up, so a missing HUD never matches an expected empty label.
  std::string hudText() { return screen_->HUD() ? screen_->HUD()->labelText() : "<no hud>"; }
  std::shared_ptr<RegistViewCtrl> screen_;
};

TEST_F(RegistTest, PageShowsTheRewardSumAndThePayText) {
  open();
  EXPECT_EQ(screen_->title(), "注册");
  // The subtitle is expected to carry 50, the sum of priceOut1 30 and priceOut2 "20", so the
  // string is read as a number.
  EXPECT_EQ(screen_->subTitle()->text().value_or(""), "注册奖励50拓币");
  EXPECT_EQ(screen_->textInfo()->text(), "注册即送拓币");
  EXPECT_TRUE(screen_->passText()->isSecureTextEntry());
  EXPECT_EQ(screen_->nameText()->frame().x(), screen_->icon()->frame().x() + 45);
  // The back button pops one level.
  auto back = std::dynamic_pointer_cast<ui::Button>(screen_->navigationItem().leftBarButtonItem->customView());
  ASSERT_TRUE(back);
  back->sendActions(ui::ControlEventTouchUpInside);
  // top() is read only after a second of manual time, which gives the loop the chance to complete
  // the pop.
  loop().fastForwardBy(1.0);
  EXPECT_EQ(top(), home_);
}

TEST_F(RegistTest, ChecksRunInOrderAndSendNothingWhenOneFails) {
  struct Case {
    std::string name, pass, again, message;
  };
  // Each case breaks one rule. A 32-character name ending in a space reports its length, while "ab
  // c d" reports the space, so the length check comes first. "abc" against "xyz" reports the
  // mismatch before the short password's length.
  const std::vector<Case> cases = {
      {"ab c d", "secret1", "secret1", "账号不允许有空字符"},
      {std::string(31, 'a') + " ", "secret1", "secret1", "请填写正确长度的账号"},
      {"abcde", "secret1", "secret1", "请填写正确长度的账号"},
      {"account1", "abc", "xyz", "两次密码不一致"},
      {"account1", "abc", "abc", "请填写正确长度的密码"},
      {"account1", std::string(21, 'p'), std::string(21, 'p'), "请填写正确长度的密码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "/" + c.pass);
    open();
    fill(c.name, c.pass, c.again);
    tapText("注册");
    loop().fastForwardBy(1.0);
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_EQ(alertTexts()[0], "注册失败|" + c.message + "|确定");
    EXPECT_TRUE(front_->requestsTo("register.action").empty());
    EXPECT_FALSE(screen_->HUD());
    TearDown();
    SetUp();
  }
}

TEST_F(RegistTest, WithoutUserIdentifierNothingIsSentAndNoAlert) {
  // With valid fields, the missing uid alone must stop the submission.
  base::UserDefaults::standard().removeObject("uid");
  open();
  fill("account1", "secret1", "secret1");
  tapText("注册");
  loop().fastForwardBy(1.0);
  EXPECT_TRUE(front_->requests().empty());
  EXPECT_TRUE(alertTexts().empty());
  EXPECT_FALSE(screen_->HUD());
}

TEST_F(RegistTest, RegisteredAccountIsStoredFlagsTheHomeScreenAndReturnsToTheRoot) {
  open();
  fill("my account", "secret1", "secret1");          // a space: refused
  fill("account_1234567890", "secret1", "secret1");  // 18 characters: fine on submit
  // The capture starts before the tap, so everything logged by the submission and its answer is
  // searched for the password.
  base::LogCapture log;
  tapText("注册");
  EXPECT_EQ(hudText(), "正在提交注册");
  loop().runUntilIdle();

  auto sent = front_->lastRequest("register.action");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->signChecked && sent->signValid);
  EXPECT_TRUE(sent->has("member"));
  EXPECT_EQ(sent->field("member"), "");
  EXPECT_EQ(sent->field("password"), "secret1");
  EXPECT_FALSE(log.contains("secret1"));  // the password never reaches the log

  EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);
  EXPECT_EQ(Tool::GetAccountForKey("account"), base::Json("account_1234567890"));
  EXPECT_EQ(hudText(), "申请注册成功");
  EXPECT_EQ(screen_->requestRegisterTimes(), 0);
  // The screen is still on top at 1.9 seconds and gone by 2.1, so the return to the root comes
  // about two seconds after the answer. The HUD outlives the pop and is gone 1.5 seconds later.
  loop().fastForwardBy(1.9);
  EXPECT_EQ(top(), screen_);
  loop().fastForwardBy(0.2);
  EXPECT_EQ(top(), home_);
  EXPECT_TRUE(screen_->HUD());
  loop().fastForwardBy(1.5);
  EXPECT_FALSE(screen_->HUD());
}

TEST_F(RegistTest, AnswersDecideFlagAccountAndMessage) {
  // The server's account name is stored, not the typed one.
  open();
  fill("account1", "secret1", "secret1");
  front_->scriptOnce("register.action", service::Script::json({{"errMsg", ""}, {"account", "server_name"}}));
  tapText("注册");
  loop().runUntilIdle();
  EXPECT_EQ(Tool::GetAccountForKey("account"), base::Json("server_name"));

  // An error leaves the flag alone and keeps the screen.
  TearDown();
  SetUp();
  open();
  fill("taken_name", "secret1", "secret1");
  tapText("注册");
  // No script is set, so the error for this name comes from the fake service itself. Four seconds
  // cover any delayed pop, yet the screen must still be on top.
  loop().fastForwardBy(4.0);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"注册错误|账号已存在|确定"});
  EXPECT_FALSE(Tool::appDlg()->canRequestOpenApp);
  EXPECT_EQ(top(), screen_);

  // No account (or one that is no name): the flag is set all the same, failure HUD, stays.
  for (const base::Json& answer : {base::Json{{"errMsg", "(null)"}}, base::Json{{"account", {{"x", 1}}}}}) {
    SCOPED_TRACE(answer.dump());
    TearDown();
    SetUp();
    open();
    fill("account1", "secret1", "secret1");
    front_->scriptOnce("register.action", service::Script::json(answer));
    tapText("注册");
    loop().runUntilIdle();
    EXPECT_TRUE(Tool::appDlg()->canRequestOpenApp);
    EXPECT_EQ(hudText(), "申请注册失败");
    EXPECT_EQ(screen_->HUD()->detailsLabelText(), "请稍后再试");
    EXPECT_TRUE(base::isEmptyValue(Tool::GetAccountForKey("account")));
    loop().fastForwardBy(5.0);
    EXPECT_EQ(top(), screen_);
  }
}

// The server's account name is stored up to 1024 bytes. A longer one counts as no account: the
// stored name stays (so the left menu and every feedback keep a small one) and the failure HUD
// shows.
TEST_F(RegistTest, RegisteredAccountIsStoredUpTo1024Bytes) {
  // 1024 is the longest name accepted, 1025 the shortest refused, and 1 << 20 (1048576) shows that
  // a huge name is refused too.
  for (const std::size_t length : {std::size_t{1024}, std::size_t{1025}, std::size_t{1} << 20}) {
    SCOPED_TRACE(length);
    TearDown();
    SetUp();
    // A name stored beforehand lets the refused cases show that it is kept rather than cleared.
    Tool::SaveAccount(base::Json("old_name"), "account");
    open();
    fill("account1", "secret1", "secret1");
    const std::string name(length, 'n');
    front_->scriptOnce("register.action", service::Script::json({{"errMsg", ""}, {"account", name}}));
    tapText("注册");
    loop().runUntilIdle();
    EXPECT_EQ(Tool::GetAccountForKey("account"), base::Json(length <= 1024 ? name : "old_name"));
    EXPECT_EQ(hudText(), length <= 1024 ? "申请注册成功" : "申请注册失败");
    loop().fastForwardBy(5.0);
  }
}

TEST_F(RegistTest, SeventhFailedTransferTimesOutAndTheNextTapCountsAfresh) {
  open();
  fill("account1", "secret1", "secret1");
  front_->scriptAlways("register.action", service::Script::fail("offline"));
  tapText("注册");
  loop().runUntilIdle();
  // Each retry comes two seconds after the last failure. The counter reads 1 to 6 across the six
  // waits, and the seventh failed attempt sets it to 0 with the timeout HUD, making 7 requests in
  // all.
  for (int i = 1; i < 7; ++i) {
    EXPECT_EQ(screen_->requestRegisterTimes(), i);
    loop().fastForwardBy(2.0);
  }
  EXPECT_EQ(front_->requestsTo("register.action").size(), 7u);
  EXPECT_EQ(hudText(), "网络超时,注册失败");
  EXPECT_EQ(screen_->requestRegisterTimes(), 0);
  // No further request comes while the HUD waits to hide, so the seventh failure ends the round.
  loop().fastForwardBy(2.0 + ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(screen_->HUD());
  EXPECT_EQ(front_->requestsTo("register.action").size(), 7u);

  // A non-JSON-object answer counts as a failed transfer too.
  front_->clearScripts();
  // With the always-failing script cleared, only this array answer fails. The retry two seconds
  // later gets the service's own answer, so the counter goes from 1 to 0 and the new round counts
  // from 1, not from the earlier 7.
  front_->scriptOnce("register.action", service::Script::json(base::Json::array()));
  tapText("注册");
  loop().runUntilIdle();
  EXPECT_EQ(screen_->requestRegisterTimes(), 1);
  loop().fastForwardBy(2.0);  // the retry reaches the service
  EXPECT_EQ(screen_->requestRegisterTimes(), 0);
  EXPECT_EQ(Tool::GetAccountForKey("account"), base::Json("account1"));
}

// A delayed hide holds the screen until it has run: the HUD goes, and with it the
// network-activity indicator, also when nothing else holds the screen any more.
TEST_F(RegistTest, TheDelayedHideRunsAfterTheScreenHasBeenLetGo) {
  struct Case {
    const char* what;
    bool offline;
    double hideAt;  // seconds after the tap
  };
  // The timed-out case hides after six retry waits of 2 seconds up to the seventh failure, plus 2
  // more: 14 seconds. The registered case hides at 3.
  for (const Case& c : {Case{"registered", false, 3.0}, Case{"timed out", true, 6 * 2.0 + 2.0}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    open();
    fill("account1", "secret1", "secret1");
    if (c.offline) front_->scriptAlways("register.action", service::Script::fail("offline"));
    tapText("注册");
    // Once the screen is popped and the test's pointer dropped, only what the loop holds can keep
    // it. weak shows that the pending hide keeps the screen alive until just before it runs.
    nav_->popToRootViewControllerAnimated(false);
    std::weak_ptr<RegistViewCtrl> weak = screen_;
    screen_.reset();
    loop().fastForwardBy(c.hideAt - 0.1);
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    loop().fastForwardBy(0.1 + ui::ProgressHUD::kHideDuration);
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    // Running the loop until idle lets it drop what it held for the hide, after which the screen
    // must be gone.
    loop().runUntilIdle();
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(RegistTest, ReturnKeyMovesAlongTheFormWithItsOwnLimits) {
  open();
  // Sixteen characters are refused on Return, while 18 passed on submit in the registration test,
  // so Return has its own, lower limit.
  screen_->nameText()->typeText(std::string(16, 'a'));
  EXPECT_FALSE(screen_->nameText()->pressReturn());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"注册失败|请填写正确长度的账号|确定"});
  dismissAlert();

  screen_->nameText()->setText("account1");
  EXPECT_TRUE(screen_->nameText()->pressReturn());
  EXPECT_TRUE(screen_->passText()->isFirstResponder());
  EXPECT_EQ(screen_->activityTextField(), screen_->passText());
  screen_->passText()->typeText("secret1");
  EXPECT_TRUE(screen_->passText()->pressReturn());
  EXPECT_TRUE(screen_->twicePassText()->isFirstResponder());
  EXPECT_TRUE(screen_->twicePassText()->pressReturn());
  EXPECT_FALSE(screen_->twicePassText()->isFirstResponder());
  // Return on the last field only gives up the focus.
  EXPECT_TRUE(front_->requests().empty());  // Return never submits
}

TEST_F(RegistTest, KeyboardLeavesAVisibleAreaThatDependsOnSystemSeven) {
  // On 7.0 the frame starts 64 points down and on 7.1 at 0. Its height is 568 - 64 - keyboard
  // either way: a 200-point keyboard would leave 304.
  for (const char* version : {"7.1", "7.0"}) {
    SCOPED_TRACE(version);
    TearDown();
    SetUp();
    device::Device::facts().systemVersion = version;
    open();
    screen_->twicePassText()->becomeFirstResponder();
    const double keyboard = ui::keyboardHeight();
    const double top = std::string(version) == "7.0" ? 64 : 0;
    EXPECT_EQ(screen_->frameRect(), ui::Rect(0, top, 320, 568 - 64 - keyboard));
    // The keyboard height becomes the bottom inset while the field is edited and is cleared again
    // on resign.
    EXPECT_EQ(screen_->scrollView()->contentInset(), ui::EdgeInsets(0, 0, keyboard, 0));
    EXPECT_EQ(screen_->scrollView()->contentOffset(), ui::Point(0, 0));  // the field is in view
    screen_->twicePassText()->resignFirstResponder();
    EXPECT_EQ(screen_->scrollView()->contentInset(), ui::EdgeInsets());
  }
}

// On a short screen the keyboard covers the lower fields: the page scrolls the edited one into
// view, 10 points clear of the keyboard when it shows, flush when Return moves the focus on.
TEST_F(RegistTest, FieldsUnderTheKeyboardAreScrolledIntoView) {
  // A 480-point screen lets the keyboard cover the repeated-password field while the password
  // field stays visible; the assertions below check that premise.
  ui::Screen::setSize(ui::Size(320, 480));
  open();
  const double keyboard = ui::keyboardHeight();
  // The page height left above the keyboard: 480 - 64 - keyboard, e.g. 216 for a 200-point
  // keyboard.
  const double visible = 480 - 64 - keyboard;

  screen_->nameText()->typeText("account1");
  ASSERT_LE(screen_->passText()->frame().maxY(), visible);
  ASSERT_GT(screen_->twicePassText()->frame().maxY(), visible);  // hidden by the keyboard
  EXPECT_EQ(screen_->frameRect(), ui::Rect(0, 0, 320, visible));
  EXPECT_TRUE(screen_->nameText()->pressReturn());
  ASSERT_TRUE(screen_->passText()->isFirstResponder());
  EXPECT_EQ(screen_->scrollView()->contentOffset(), ui::Point(0, 0));  // in view: no scrolling

  // Return: the focus moves on and the repeated password comes into view, flush with the keyboard.
  screen_->passText()->typeText("secret1");
  EXPECT_TRUE(screen_->passText()->pressReturn());
  ASSERT_TRUE(screen_->twicePassText()->isFirstResponder());
  // Return scrolls just enough to bring the field's bottom to the keyboard's edge. With a bottom
  // at 250 and 216 visible, the offset is 34.
  EXPECT_EQ(screen_->scrollView()->contentOffset(), ui::Point(0, screen_->twicePassText()->frame().maxY() - visible));

  // The keyboard shown for the repeated password scrolls it up with a 10-point margin.
  screen_->twicePassText()->resignFirstResponder();
  // The offset goes back to 0 first, so the keyboard's own scroll, with its 10-point margin (44 in
  // the example above), is measured from the top.
  screen_->scrollView()->setContentOffset(ui::Point(0, 0), false);
  screen_->twicePassText()->becomeFirstResponder();
  EXPECT_EQ(screen_->scrollView()->contentOffset(),
            ui::Point(0, screen_->twicePassText()->frame().maxY() - visible + 10));
  // Hiding the keyboard leaves the page where it is.
  const ui::Point offset = screen_->scrollView()->contentOffset();
  screen_->twicePassText()->resignFirstResponder();
  EXPECT_EQ(screen_->scrollView()->contentInset(), ui::EdgeInsets());
  EXPECT_EQ(screen_->scrollView()->contentOffset(), offset);
}

class SignTest : public TaskScreensTest {
 protected:
  void open() {
    screen_ = SignViewCtrl::initWithNibName();
    push(screen_);
    screen_->setListModel(record({{"payCon", "每日签到送拓币"}}));
  }
  std::string hudText() { return screen_->HUD() ? screen_->HUD()->labelText() : "<no hud>"; }
  // A tap on the button, where its caption "提交" shows.
  void tapSubmit() {
    // ASSERT_EQ returns only from this helper, so after a wrong caption the calling test goes on
    // without a tap.
    ASSERT_EQ(screen_->butTitle()->text().value_or(""), "提交");
    EXPECT_EQ(ui::tapView(*screen_->butTitle()), ui::TapResult::Control);
  }
  std::shared_ptr<SignViewCtrl> screen_;
};

TEST_F(SignTest, PageAndSwipeBack) {
  for (const char* version : {"7.0", "7.1"}) {
    TearDown();
    SetUp();
    device::Device::facts().systemVersion = version;
    open();
    EXPECT_EQ(screen_->title(), "签到");
    EXPECT_EQ(screen_->icon()->frame().y(), std::string(version) == "7.0" ? 15 : 20);
    EXPECT_EQ(screen_->tipsTitle()->text().value_or(""), "(连续签到额外奖励)");
    EXPECT_EQ(screen_->textInfo()->text(), "每日签到送拓币");
    EXPECT_FALSE(nav_->interactivePopGestureRecognizer().isEnabled());
    ui::GestureRecognizer& g = nav_->interactivePopGestureRecognizer();
    EXPECT_TRUE(screen_->gestureRecognizerShouldBegin(g));
  }
}

TEST_F(SignTest, AnswersAlwaysReturnToTheRoot) {
  struct Case {
    base::Json answer;
    std::string hud;
    bool flag;
    std::vector<std::string> alerts;
  };
  // A non-empty errMsg alerts and leaves the flag alone. An empty errMsg or a signTimes answer
  // sets the flag, with -1 leaving the HUD label empty and "3" showing success. Each case returns
  // to the root about two seconds later.
  const std::vector<Case> cases = {
      {{{"errMsg", "今天已经签到过了"}}, "", false, {"错误|今天已经签到过了|确定"}},
      {{{"errMsg", ""}}, "签到成功", true, {}},
      {{{"signTimes", -1}}, "", true, {}},
      {{{"signTimes", "3"}}, "签到成功", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    TearDown();
    SetUp();
    open();
    front_->scriptOnce("membersign.action", service::Script::json(c.answer));
    tapSubmit();
    loop().runUntilIdle();
    // An expected "" means a HUD is up with an empty label, since hudText answers a marker when
    // none is.
    EXPECT_EQ(hudText(), c.hud);
    EXPECT_EQ(Tool::appDlg()->canRequestOpenApp, c.flag);
    EXPECT_EQ(alertTexts(), c.alerts);
    loop().fastForwardBy(1.9);
    EXPECT_EQ(top(), screen_);
    loop().fastForwardBy(0.2);
    EXPECT_EQ(top(), home_);
    EXPECT_FALSE(screen_->HUD());
  }
}

TEST_F(SignTest, SignInReachesTheServiceSigned) {
  open();
  tapSubmit();
  loop().runUntilIdle();
  auto sent = front_->lastRequest("membersign.action");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->signChecked && sent->signValid);
  EXPECT_EQ(user()["signTimes"], 1);
  EXPECT_EQ(hudText(), "签到成功");
}

TEST_F(SignTest, NoUserIdentifierAndSeventhFailure) {
  base::UserDefaults::standard().removeObject("uid");
  open();
  tapSubmit();
  loop().fastForwardBy(ui::ProgressHUD::kHideDuration);
  EXPECT_TRUE(front_->requests().empty());
  EXPECT_FALSE(screen_->HUD());

  // Storing kUid again lets the next tap in the same test submit.
  Tool::SaveUID(base::Json(kUid));
  front_->scriptAlways("membersign.action", service::Script::fail("offline"));
  tapSubmit();
  loop().runUntilIdle();
  // After the first failure, six two-second waits bring the seventh request and the timeout HUD,
  // as in registration.
  loop().fastForwardBy(6 * 2.0);
  EXPECT_EQ(front_->requestsTo("membersign.action").size(), 7u);
  EXPECT_EQ(hudText(), "网络超时,签到失败");
  EXPECT_EQ(screen_->requestSignTimes(), 0);
  // The failure HUD goes within 2.3 seconds plus kHideDuration, and this failure leaves the screen
  // on top.
  loop().fastForwardBy(2.3 + ui::ProgressHUD::kHideDuration);
  EXPECT_FALSE(screen_->HUD());
  EXPECT_EQ(top(), screen_);
}

}  // namespace
}  // namespace taskscreenstest
