// The login screen: validation, the signed request, the answer (accounts before the errMsg
// test), the retry rule, the Return key, the bar item and the 7.0 layout rule.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/open_app_report.h"
#include "core/request.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/image_view.h"
#include "platform/ui/touch.h"
#include "tests/account/login_fixture.h"

namespace {

using logintest::kAccount;
using logintest::kPassword;
using service::Script;

class UserLogInViewCtrlTest : public logintest::LoginTest {};

TEST_F(UserLogInViewCtrlTest, LoginSendsTheSignedFormStoresTheAnswerAndEndsTheLaunchScreens) {
  present();
  base::LogCapture log;
  logIn(kAccount, kPassword);
  // Before the loop runs, the request is still pending: the HUD shows with an empty label and the
  // network activity indicator is on.
  EXPECT_TRUE(hudShowing());
  EXPECT_EQ(hud()->labelText(), "");
  EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  loop().runUntilIdle();

  ASSERT_EQ(logins(), 1u);
  const auto sent = front_->requestsTo("login.action").front();
  EXPECT_TRUE(sent.signChecked);
  EXPECT_TRUE(sent.signValid);
  EXPECT_EQ(sent.field("deviceId"), coretest::kIdfa);
  EXPECT_EQ(sent.field("account"), kAccount);
  // The form field decodes back to the typed text; on the wire, space, &, = and + become %20, %26,
  // %3D and %2B.
  EXPECT_EQ(sent.field("password"), kPassword);  // as typed
  EXPECT_EQ(sent.field("tstamp"), Tool::GetTimeStampStr());
  // The sign covers deviceId, account, password and timestamp in this order, so the expected value
  // changes if the order does.
  EXPECT_EQ(sent.field("sign"), ServiceRequest::sign({coretest::kIdfa, kAccount, kPassword, Tool::GetTimeStampStr()}));
  EXPECT_NE(sent.body.find("password=pw%201%26%3D%2B"), std::string::npos) << sent.body;

  EXPECT_EQ(Tool::GetUID(), "100001");
  EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value("demo@example.com"));
  EXPECT_EQ(Tool::GetAccountForKey("qqAccount"), base::Value("10001"));
  // A success ends the launch screens once, turns the indicator off at once and leaves the retry
  // count at zero.
  EXPECT_EQ(delegate_->ends, 1);
  EXPECT_FALSE(indicatorOn());
  EXPECT_TRUE(hudGoneAfterHiding());
  EXPECT_EQ(screen_->requestLogTimes(), 0);
  EXPECT_TRUE(ui::AlertQueue::shared().history().empty());

  EXPECT_TRUE(log.contains(" LOGIN_URL - JSON: "));
  // The answer's JSON is logged, but no line may hold the password or the signing key.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(coretest::kSignKey), std::string::npos) << line;
  }
}

TEST_F(UserLogInViewCtrlTest, EmptyFieldsAreRefusedBeforeSending) {
  struct Case {
    const char* account;
    const char* password;
    // Each alert is written as title, message and button joined by |. An absent alert means the
    // login is sent.
    std::optional<const char*> alert;  // absent: sent
  } cases[] = {
      {"", kPassword, "不能提交|账号不能为空|确定"},
      {kAccount, "", "不能提交|密码不能为空|确定"},
      {"", "", "不能提交|账号不能为空|确定"},
      {"   ", "x", std::nullopt},  // spaces are not empty: sent as typed, the server answers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.account + "][" + c.password + "]");
    ui::AlertQueue::shared().reset();
    front_->service().clearRequests();
    present();
    logIn(c.account, c.password);
    loop().runUntilIdle();
    // These refusals come before any request: nothing reaches login.action, and both indicator and
    // HUD go.
    if (c.alert) {
      EXPECT_EQ(alertTexts(), std::vector<std::string>{*c.alert});
      EXPECT_EQ(logins(), 0u);
      EXPECT_FALSE(indicatorOn());
      EXPECT_TRUE(hudGoneAfterHiding());
    } else {
      // Three spaces pass the empty check and are sent unchanged. The service refuses them, and
      // its message becomes the alert.
      ASSERT_EQ(logins(), 1u);
      EXPECT_EQ(front_->lastRequest("login.action")->field("account"), c.account);
      EXPECT_EQ(alertTexts(), std::vector<std::string>{"不能登录|账号或密码错误|确定"});
    }
    EXPECT_EQ(delegate_->ends, 0);
    EXPECT_EQ(Tool::GetUID(), "");
  }
}

TEST_F(UserLogInViewCtrlTest, RefusalStillStoresTheAccountsAndKeepsTheScreen) {
  present();
  // A non-empty errMsg is a refusal, yet the payout accounts in the same answer are still stored.
  front_->scriptOnce(
      "login.action",
      Script::json({{"errMsg", "账号已冻结"}, {"alipay", "pay@example.com"}, {"qq", 12345}, {"id", "9"}}));
  logIn(kAccount, kPassword);
  loop().runUntilIdle();

  EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value("pay@example.com"));
  // A whole number is kept as its digits.
  EXPECT_EQ(Tool::GetAccountForKey("qqAccount"), base::Value("12345"));
  EXPECT_EQ(Tool::GetUID(), "");  // nothing else of the answer is used
  EXPECT_EQ(delegate_->ends, 0);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"不能登录|账号已冻结|确定"});
  EXPECT_EQ(window_->topViewController(), screen_->navigationController());

  // The HUD goes 1.5 s later; the user can correct the input and try again.
  loop().fastForwardBy(1.49);
  // The indicator is still on at 1.49 s and off by 1.51 s, so hideHud runs 1.5 s after the
  // refusal.
  EXPECT_TRUE(indicatorOn());
  loop().fastForwardBy(0.02);
  EXPECT_FALSE(indicatorOn());
  EXPECT_TRUE(hudGoneAfterHiding());
  // Once the alert is dismissed, a tap with nothing typed resends what the fields hold. The
  // one-time script is used up, so this login succeeds.
  ASSERT_TRUE(ui::AlertQueue::shared().tapButton("确定"));
  logIn("", "");  // fields keep their texts
  loop().runUntilIdle();
  EXPECT_EQ(logins(), 2u);
  EXPECT_EQ(delegate_->ends, 1);
}

TEST_F(UserLogInViewCtrlTest, EmptyOrWronglyTypedAccountsLeaveTheStoredOnesAlone) {
  // None of these values replaces a stored payout account: null, an empty text, the text "(null)",
  // an object, an array and a boolean.
  const base::Json values[] = {nullptr, "", "(null)", base::Json::object(), base::Json::array({1}), true};
  for (const auto& value : values) {
    SCOPED_TRACE(value.dump());
    Tool::SaveAccount(base::Json("old@example.com"), "alipayAccount");
    Tool::SaveAccount(base::Json("777"), "qqAccount");
    present();
    front_->scriptOnce("login.action",
                       Script::json({{"errMsg", ""}, {"id", 100001}, {"alipay", value}, {"qq", value}}));
    logIn(kAccount, kPassword);
    loop().runUntilIdle();
    EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value("old@example.com"));
    EXPECT_EQ(Tool::GetAccountForKey("qqAccount"), base::Value("777"));
    EXPECT_EQ(Tool::GetUID(), "100001");  // a numeric identifier is kept as it came
  }
  // Absent keys, too; a null "id" removes the stored identifier.
  Tool::SaveAccount(base::Json("old@example.com"), "alipayAccount");
  present();
  // Without alipay or qq keys the stored alipay account stays. A null id removes the uid key
  // instead of storing an empty text.
  front_->scriptOnce("login.action", Script::json({{"errMsg", "(null)"}, {"id", nullptr}}));
  logIn(kAccount, kPassword);
  loop().runUntilIdle();
  EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value("old@example.com"));
  EXPECT_EQ(base::UserDefaults::standard().objectForKey("uid"), std::nullopt);
}

// The payout accounts are stored up to 1024 bytes; a longer one leaves the stored account.
TEST_F(UserLogInViewCtrlTest, PayoutAccountsAreStoredUpTo1024Bytes) {
  // 1024 bytes is the longest length stored. 1025 and 5 MiB (5,242,880 bytes) leave both old
  // accounts in place.
  for (const std::size_t length : {std::size_t{1024}, std::size_t{1025}, std::size_t{5} << 20}) {
    SCOPED_TRACE(length);
    Tool::SaveAccount(base::Json("old@example.com"), "alipayAccount");
    Tool::SaveAccount(base::Json("777"), "qqAccount");
    present();
    const std::string text(length, '8');
    front_->scriptOnce("login.action", Script::json({{"errMsg", ""}, {"id", 100001}, {"alipay", text}, {"qq", text}}));
    logIn(kAccount, kPassword);
    loop().runUntilIdle();
    EXPECT_EQ(Tool::GetAccountForKey("alipayAccount"), base::Value(length <= 1024 ? text : "old@example.com"));
    EXPECT_EQ(Tool::GetAccountForKey("qqAccount"), base::Value(length <= 1024 ? text : "777"));
    EXPECT_EQ(Tool::GetUID(), "100001");
  }
}

// "id" is read as the open-app answers read "uid": a text as it is, a whole number as its
// digits. Anything else is no identifier: it is logged and not stored, and the login goes on.
TEST_F(UserLogInViewCtrlTest, IdentifierIsStoredOnlyAsText) {
  struct Case {
    base::Json id;
    std::optional<std::string> stored;  // the text stored; absent: refused, "5" stays
  };
  // Whole numbers, 100001.0 included, are stored as digits and an empty text as empty. 1.5,
  // objects, arrays and booleans are refused, and so are texts past 1024 characters.
  const std::vector<Case> cases = {
      {"100001", "100001"},
      {100001, "100001"},
      {100001.0, "100001"},
      {-7, "-7"},
      {"", ""},
      {1.5, std::nullopt},
      {base::Json{{"uid", 1}}, std::nullopt},
      {base::Json::array({100001}), std::nullopt},
      {true, std::nullopt},
      {std::string(1024, '1'), std::string(1024, '1')},
      {std::string(1025, '1'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.dump().substr(0, 20));
    // Each case starts from uid "5", which a refused identifier leaves in place.
    Tool::SaveUID(base::Json("5"));
    present();
    front_->scriptOnce("login.action", Script::json({{"errMsg", ""}, {"id", c.id}}));
    const std::size_t before = logins();
    base::LogCapture log;
    logIn(kAccount, kPassword);
    loop().runUntilIdle();
    EXPECT_EQ(base::UserDefaults::standard().objectForKey("uid"), base::Value(base::Json(c.stored.value_or("5"))));
    // The error line is logged exactly when the identifier is refused.
    EXPECT_EQ(log.contains("Preferences - Error: \"uid\" is not stored"), !c.stored);
    // Refused or not, the login ends the launch once, counts no retry and sends no second request.
    EXPECT_EQ(delegate_->ends, 1);
    EXPECT_EQ(screen_->requestLogTimes(), 0);
    EXPECT_FALSE(indicatorOn());
    loop().fastForwardBy(30);
    EXPECT_EQ(logins(), before + 1) << "sent once";
    EXPECT_TRUE(ui::AlertQueue::shared().history().empty());
    // delegate_ outlives the cases, so its count is reset for the next one.
    delegate_->ends = 0;
  }
}

// Every transfer fails, so the whole retry run is seen.
TEST_F(UserLogInViewCtrlTest, SevenFailedTransfersRetryTwoSecondsApartThenTimeOutOnce) {
  present();
  front_->scriptAlways("login.action", Script::fail("connection refused"));
  logIn(kAccount, kPassword);
  loop().runUntilIdle();
  ASSERT_EQ(logins(), 1u);
  for (int attempt = 2; attempt <= 7; ++attempt) {
    // Each retry goes out exactly 2.0 s after the last failure: none at 1.9 s, one at 2.0 s. That
    // makes six retries after the first attempt.
    loop().fastForwardBy(1.9);
    EXPECT_EQ(logins(), static_cast<std::size_t>(attempt - 1));
    loop().fastForwardBy(0.1);
    EXPECT_EQ(logins(), static_cast<std::size_t>(attempt));
    EXPECT_TRUE(hudShowing());  // the spinner stays through the retries
    // Through the sixth attempt the HUD is the indeterminate spinner. After the seventh failure it
    // turns into the timeout message.
    if (attempt < 7) {
      EXPECT_EQ(hud()->mode(), ui::HUDMode::Indeterminate);
    }
  }
  const auto sent = front_->requestsTo("login.action");
  // Each retry rebuilds its timestamp and signs it again, so the last request is still validly
  // signed.
  EXPECT_NE(sent.front().field("tstamp"), sent.back().field("tstamp"));  // made afresh
  EXPECT_TRUE(sent.back().signValid);

  EXPECT_EQ(hud()->labelText(), "网络超时,登录失败");
  EXPECT_EQ(hud()->mode(), ui::HUDMode::CustomView);
  EXPECT_EQ(screen_->requestLogTimes(), 0);
  // The timeout HUD holds longer than a refusal's: the indicator is on at 2.29 s and off by 2.31
  // s.
  loop().fastForwardBy(2.29);
  EXPECT_TRUE(indicatorOn());
  loop().fastForwardBy(0.02);
  EXPECT_FALSE(indicatorOn());
  EXPECT_TRUE(hudGoneAfterHiding());
  loop().fastForwardBy(30);
  EXPECT_EQ(logins(), 7u);  // nothing more

  // A later tap starts a new count: one failure, then a refusal resets it.
  logIn("", "");
  // The eighth request fails and counts one. After the always-failing script is cleared, the ninth
  // request, 2.0 s later, gets the scripted refusal. That refusal sets the count back to zero
  // without ending the launch.
  loop().runUntilIdle();
  EXPECT_EQ(screen_->requestLogTimes(), 1);
  front_->clearScripts("login.action");
  front_->scriptOnce("login.action", Script::json({{"errMsg", "稍后再试"}}));
  loop().fastForwardBy(2.0);
  EXPECT_EQ(logins(), 9u);
  EXPECT_EQ(screen_->requestLogTimes(), 0);
  EXPECT_EQ(delegate_->ends, 0);
}

TEST_F(UserLogInViewCtrlTest, AnswersThatAreNoLoginAnswersCountAsFailedTransfers) {
  // A JSON array, a JSON text and an HTML page are none of them a login dictionary.
  const Script scripts[] = {
      Script::json(base::Json::array()),
      Script::json("ok"),
      Script::raw(200, "text/html", "<html>"),
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.answer.body);
    Tool::SaveUID(base::Json("5"));
    present();
    front_->scriptOnce("login.action", script);
    logIn(kAccount, kPassword);
    loop().runUntilIdle();
    // Each counts as one failed transfer: uid "5" stays and the launch is not ended.
    EXPECT_EQ(screen_->requestLogTimes(), 1);
    EXPECT_EQ(Tool::GetUID(), "5");
    EXPECT_EQ(delegate_->ends, 0);
    loop().fastForwardBy(2.0);  // the retry gets the service's own answer
    EXPECT_EQ(delegate_->ends, 1);
    EXPECT_EQ(Tool::GetUID(), "100001");
    delegate_->ends = 0;
  }
}

TEST_F(UserLogInViewCtrlTest, ReturnMovesToThePasswordThenHidesTheKeyboardWithoutSending) {
  present();
  auto account = screen_->userAccount();
  auto password = screen_->userPassword();
  EXPECT_EQ(account->delegate(), screen_);
  EXPECT_EQ(password->delegate(), screen_);
  EXPECT_TRUE(password->isSecureTextEntry());

  ASSERT_TRUE(account->typeText(kAccount));
  // activityTextField follows the field being edited. It moves to the password field when Return
  // on the account field hands it the focus.
  EXPECT_EQ(screen_->activityTextField(), account);
  EXPECT_TRUE(account->pressReturn());
  EXPECT_TRUE(password->isFirstResponder());
  EXPECT_EQ(screen_->activityTextField(), password);
  ASSERT_TRUE(password->typeText(kPassword));
  // Return on the password field only resigns the keyboard: no request is sent and no HUD is made.
  EXPECT_TRUE(password->pressReturn());
  EXPECT_FALSE(password->isFirstResponder());
  EXPECT_FALSE(account->isFirstResponder());
  loop().runUntilIdle();
  EXPECT_EQ(logins(), 0u);
  EXPECT_FALSE(hud());

  // The login button takes the focus from the field being edited.
  ASSERT_TRUE(account->typeText("x"));
  ASSERT_EQ(ui::tapView(*screen_->logInButton()), ui::TapResult::Control);
  EXPECT_FALSE(account->isFirstResponder());
}

TEST_F(UserLogInViewCtrlTest, LayoutRuleAndCloseItem) {
  struct Case {
    const char* version;
    unsigned edges;
  } cases[] = {
      {"7.0", ui::RectEdgeNone}, {"7.0.4", ui::RectEdgeNone}, {"7.1", ui::RectEdgeAll}, {"6.1.3", ui::RectEdgeAll}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    device::Device::facts().systemVersion = c.version;
    present();
    EXPECT_EQ(screen_->edgesForExtendedLayout(), c.edges);
  }

  // The close item is an image view showing Nav_Close. Tapping it dismisses the presented
  // navigation controller, so first_ is on top once the transition ends.
  auto item = screen_->navigationItem().leftBarButtonItem;
  ASSERT_TRUE(item);
  auto close = std::dynamic_pointer_cast<ui::ImageView>(item->customView());
  ASSERT_TRUE(close);
  EXPECT_EQ(close->image()->name(), "Nav_Close");
  EXPECT_EQ(ui::tapView(*close), ui::TapResult::Gesture);
  loop().fastForwardBy(ui::kTransitionDuration);
  EXPECT_FALSE(first_->presentedViewController());
  EXPECT_EQ(window_->topViewController(), first_);
}

TEST_F(UserLogInViewCtrlTest, AnAnswerArrivingAfterTheScreenClosedIsStillHandled) {
  present();
  // The answer is held back for 1.0 s, so the screen is dismissed and the test's reference dropped
  // while the request is pending.
  front_->scriptOnce("login.action", Script::serve(1.0));
  logIn(kAccount, kPassword);
  screen_->dissmissSelf();
  std::weak_ptr<UserLogInViewCtrl> weak = screen_;
  screen_.reset();
  loop().fastForwardBy(1.0);
  // The pending request still handles the answer: it stores the uid and ends the launch.
  EXPECT_EQ(delegate_->ends, 1);
  EXPECT_EQ(Tool::GetUID(), "100001");
  loop().runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
