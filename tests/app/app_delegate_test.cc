// Launch, the deck, incoming URLs and share callbacks, background and foreground, the exit
// fade, reachability, the crash logger and the local-notification chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "account/user_log_in_view_ctrl.h"
#include "app/launch.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/touch.h"
#include "shell/launch_view_ctrl.h"
#include "shell/left_menu_ctrl.h"
#include "shell/main_center_view_ctrl.h"
#include "shell/red_packet_view.h"
#include "shell/right_menu_ctrl.h"
#include "tests/app/app_fixture.h"

namespace {

using apptest::kWeChatAppId;
using apptest::kWeiboAppKey;

// The screens are made only through their factories (the application's delegate, the menus and
// the first-launch screen use those too).
static_assert(!std::is_default_constructible_v<LaunchViewCtrl>);
static_assert(!std::is_constructible_v<MainCenterViewCtrl, std::string>);
static_assert(!std::is_constructible_v<LeftMenuCtrl, std::string>);
static_assert(!std::is_constructible_v<RightMenuCtrl, std::string>);
static_assert(!std::is_default_constructible_v<BaseNavCtrl>);
static_assert(!std::is_constructible_v<UserLogInViewCtrl, std::string>);
static_assert(!std::is_constructible_v<RedPacketView, ui::Rect>);

class AppDelegateTest : public apptest::AppTest {
 protected:
  // Runs the loop until idle so the work that launch posts (such as the reachability monitor's
  // first report) has finished before any test checks the delegate.
  void launch() {
    delegate_ = launchApplication();
    loop().runUntilIdle();
  }
  // Returns null whenever the window's root is not a drawer controller, for example while the
  // launch screen is still the root, so callers assert on the result before using it.
  std::shared_ptr<ui::DrawerController> deck() const {
    return std::dynamic_pointer_cast<ui::DrawerController>(delegate_->window->rootViewController());
  }
};

TEST_F(AppDelegateTest, FirstLaunchShowsLaunchScreenAndSetsUpTheProcess) {
  base::UserDefaults::standard().setObject("version", base::Json("1.0"));
  ui::Application::shared().setApplicationIconBadgeNumber(7);
  launch();

  // The global accessor must hand back the same delegate object that launchApplication returned.
  ASSERT_EQ(Tool::appDlg(), delegate_);
  auto root = delegate_->window->rootViewController();
  auto launchScreen = std::dynamic_pointer_cast<LaunchViewCtrl>(root);
  ASSERT_TRUE(launchScreen);
  // The launch screen holds its delegate weakly, so lock() must still yield the live delegate
  // while the test holds it.
  EXPECT_EQ(launchScreen->delegate.lock(), delegate_);
  EXPECT_TRUE(delegate_->window->isVisible());
  EXPECT_EQ(ui::Application::shared().keyWindow(), delegate_->window);
  EXPECT_EQ(sdk::YouMi::shared().fullScreenWindow(), delegate_->window);
  // With no stored uid the deck and the centre screen are not built at launch; they come later
  // through launchEnd.
  EXPECT_FALSE(delegate_->mainDeckCtrl);
  EXPECT_FALSE(delegate_->center);

  EXPECT_EQ(Tool::GetVersion(), base::Value(base::Json("1.211")));
  EXPECT_EQ(delegate_->currentSDK, -1);
  EXPECT_FALSE(delegate_->canRequestOpenApp);
  EXPECT_EQ(delegate_->notifiNum, 0);
  EXPECT_EQ(delegate_->currentWallBack, 0);
  EXPECT_TRUE(delegate_->isReachable);  // the monitor reported Wi-Fi

  EXPECT_TRUE(sdk::DianRu::shared().isPrepared());
  EXPECT_EQ(sdk::WXApi::registeredAppId(), kWeChatAppId);
  EXPECT_TRUE(sdk::Qumi::shared().isStarted());
  EXPECT_EQ(sdk::Qumi::shared().channel(), 100055);
  EXPECT_EQ(sdk::WeiboSDK::registeredAppKey(), kWeiboAppKey);
  EXPECT_TRUE(sdk::WeiboSDK::debugMode());
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(device::AudioSession::sharedInstance().category(), device::AVAudioSessionCategoryPlayback);
  EXPECT_TRUE(device::AudioSession::sharedInstance().isActive());
}

// The two queued audio errors make both audio-session calls fail once, and the launch screen must
// appear regardless.
TEST_F(AppDelegateTest, AudioSessionErrorsAtLaunchAreIgnored) {
  auto& audio = device::AudioSession::sharedInstance();
  audio.failNextSetCategory(device::Error{device::kAudioErrorDomain, 560557684, "busy"});
  audio.failNextSetActive(device::Error{device::kAudioErrorDomain, 560557684, "busy"});
  launch();
  EXPECT_TRUE(std::dynamic_pointer_cast<LaunchViewCtrl>(delegate_->window->rootViewController()));
}

TEST_F(AppDelegateTest, AnyStoredUidShowsTheDeckAtOnce) {
  // Each of these strings counts as a stored uid, including "0", a single space and the literal
  // "(null)", so any non-null saved value leads straight to the deck.
  for (const char* uid : {"100001", "0", " ", "(null)"}) {
    SCOPED_TRACE(uid);
    base::UserDefaults::standard().setObject("version", base::Json("0.9"));
    Tool::SaveUID(base::Json(uid));
    launch();

    auto d = deck();
    ASSERT_TRUE(d);
    EXPECT_EQ(delegate_->mainDeckCtrl, d);
    auto nav = std::dynamic_pointer_cast<BaseNavCtrl>(d->centerController());
    ASSERT_TRUE(nav);
    auto home = std::dynamic_pointer_cast<MainCenterViewCtrl>(delegate_->center);
    ASSERT_TRUE(home);
    EXPECT_EQ(nav->topViewController(), home);
    // The home screen is expected to load from the nib named after its class, as are both menus
    // below.
    EXPECT_EQ(home->nibName(), "MainCenterViewCtrl");
    EXPECT_TRUE(std::dynamic_pointer_cast<LeftMenuCtrl>(d->leftController()));
    EXPECT_TRUE(std::dynamic_pointer_cast<RightMenuCtrl>(d->rightController()));
    EXPECT_EQ(d->leftController()->nibName(), "LeftMenuCtrl");
    EXPECT_EQ(d->rightController()->nibName(), "RightMenuCtrl");
    EXPECT_EQ(d->leftLedge, 140);
    EXPECT_EQ(d->rightLedge, 180);
    EXPECT_TRUE(d->panAnywhere);
    EXPECT_TRUE(d->delegateReachesChildren);
    EXPECT_TRUE(d->navigationControllerIntegrated);
    EXPECT_TRUE(delegate_->window->isVisible());
    EXPECT_FALSE(sdk::YouMi::shared().fullScreenWindow());
    EXPECT_EQ(Tool::GetVersion(), base::Value(base::Json("1.211")));
    // restart gives the next uid a fresh process state, so one iteration's delegate and defaults
    // cannot leak into the next.
    restart();
  }
}

TEST_F(AppDelegateTest, DeckOpensMenusWithTheirLedgesAndATapOnTheCentreClosesThem) {
  Tool::SaveUID(base::Json("100001"));
  launch();
  auto d = deck();
  ASSERT_TRUE(d);
  // Opening without animation moves the centre at once, so its frame can be read on the next line.
  ASSERT_TRUE(d->openLeft(false));
  // The centre moves right by the 320-point width less the 140 ledge: 320 − 140 = 180.
  EXPECT_EQ(d->centerFrame().x(), 320 - 140);
  // With the centre starting at x = 180, the point (300, 300) lands on the centre rather than on
  // the menu, and that tap is what must close the drawer.
  ui::tap(*delegate_->window, ui::Point(300, 300));
  loop().fastForwardBy(1.0);
  EXPECT_FALSE(d->isOpen());
  ASSERT_TRUE(d->openRight(false));
  // Opening the right menu moves the centre left by 320 − 180 = 140.
  EXPECT_EQ(d->centerFrame().x(), -(320 - 180));
}

TEST_F(AppDelegateTest, StartButtonReplacesLaunchScreenAndWhatItPresentsWithTheDeck) {
  launch();
  auto launchScreen = std::dynamic_pointer_cast<LaunchViewCtrl>(delegate_->window->rootViewController());
  ASSERT_TRUE(launchScreen);
  // This presents a login screen over the launch screen; launchEnd must dismiss it as well as
  // replace the root.
  launchScreen->oldUserLogIn();
  loop().fastForwardBy(1.0);
  ASSERT_TRUE(launchScreen->presentedViewController());

  // A successful login ends both screens through launchEnd; the start button does the same.
  delegate_->launchEnd();
  loop().fastForwardBy(1.0);
  ASSERT_TRUE(deck());
  EXPECT_FALSE(launchScreen->presentedViewController());
  EXPECT_EQ(delegate_->window->topViewController(), deck());
}

TEST_F(AppDelegateTest, IncomingUrlsAreRoutedByTheLastShareClient) {
  launch();
  // The two URLs differ only in scheme: the first uses the WeChat app id, the second "wb" followed
  // by the Weibo app key.
  const std::string wx = std::string(kWeChatAppId) + "://platformId=wechat";
  const std::string wb = std::string("wb") + kWeiboAppKey + "://response?id=1";
  struct Case {
    int sdk;
    std::string url;
    bool answer;
    std::size_t wxCalls, wbCalls;  // handleOpenURL calls each client saw
  } cases[] = {
      {-1, wx, false, 0, 0}, {-1, wb, false, 0, 0},  // before any share: refused
      {0, wx, true, 1, 0},   {0, wb, false, 1, 0},   // after a WeChat share: WeChat's, whatever the source
      {1, wb, true, 0, 1},   {1, wx, false, 0, 1},   //
      {2, wx, false, 0, 0},  {7, wb, false, 0, 0},   // Tencent Weibo is never set up; unknown codes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sdk) + " " + c.url);
    // Both clients are reset and registered again on every case, so each case's call counts start
    // from zero.
    sdk::WXApi::reset();
    sdk::WeiboSDK::reset();
    sdk::WXApi::registerApp(kWeChatAppId);
    sdk::WeiboSDK::registerApp(kWeiboAppKey);
    // currentSDK records which client the last share went through; the cases show that only 0 and
    // 1 route a URL, and that routing ignores the URL's scheme.
    delegate_->currentSDK = c.sdk;
    auto count = [](const std::vector<std::string>& calls) {
      std::size_t n = 0;
      // rfind with position 0 is a prefix test, so only calls whose recorded names start with
      // handleOpenURL are counted.
      for (const auto& s : calls) n += s.rfind("handleOpenURL", 0) == 0;
      return n;
    };
    EXPECT_EQ(delegate_->handleOpenURL(c.url), c.answer);
    EXPECT_EQ(delegate_->openURL(c.url, "com.other.app", nullptr), c.answer);
    // Both handleOpenURL and openURL are called above and each forwards to the chosen client once,
    // so the expected count is twice the per-case value.
    EXPECT_EQ(count(sdk::WXApi::calls()), 2 * c.wxCalls);
    EXPECT_EQ(count(sdk::WeiboSDK::calls()), 2 * c.wbCalls);
    // Routing a URL must not change which client is current.
    EXPECT_EQ(delegate_->currentSDK, c.sdk);
  }
}

TEST_F(AppDelegateTest, WeChatResultsShowTheirAlerts) {
  launch();
  delegate_->currentSDK = 0;
  const std::string url = std::string(kWeChatAppId) + "://x";
  // Each queued response is handed to the delegate by the next handleOpenURL, one response per
  // call.
  for (int code : {sdk::WXSuccess, sdk::WXErrCodeUserCancel, sdk::WXErrCodeSentFail}) {
    auto resp = std::make_shared<sdk::SendMessageToWXResp>();
    resp->errCode = code;
    sdk::WXApi::queueResponse(resp);
    EXPECT_TRUE(delegate_->handleOpenURL(url));
  }
  sdk::WXApi::queueResponse(std::make_shared<sdk::OtherWXResp>());  // not a share result
  EXPECT_TRUE(delegate_->handleOpenURL(url));

  base::LogCapture log;
  // The two queued requests produce no alert; the show request's description only has to appear in
  // the log.
  auto show = std::make_shared<sdk::ShowMessageFromWXReq>();
  show->mediaObjectDescription = "<WXAppExtendObject>";
  sdk::WXApi::queueRequest(show);
  sdk::WXApi::queueRequest(std::make_shared<sdk::LaunchFromWXReq>());
  EXPECT_TRUE(delegate_->handleOpenURL(url));
  EXPECT_TRUE(delegate_->handleOpenURL(url));

  // The cancel code and the send-failure code yield the same alert text, so only the success code
  // has its own text.
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"分享成功|<none>|OK", "分享失败|<none>|OK", "分享失败|<none>|OK"}));
  EXPECT_TRUE(log.contains("<WXAppExtendObject>"));
}

TEST_F(AppDelegateTest, WeiboAnswersStoreTheTokenAndShowTheirAlerts) {
  launch();
  base::LogCapture log;

  auto shared = std::make_shared<sdk::WBSendMessageToWeiboResponse>();
  // A response left at its default status takes the success path and yields the first of the three
  // alerts.
  delegate_->didReceiveWeiboResponse(*shared);
  auto cancelled = std::make_shared<sdk::WBSendMessageToWeiboResponse>();
  cancelled->statusCode = sdk::WeiboSDKResponseStatusCodeUserCancel;
  // A cancelled share only logs its status and the two user-info values; it adds no alert and
  // stores no token.
  delegate_->didReceiveWeiboResponse(*cancelled);
  EXPECT_TRUE(log.contains("响应状态: -1\n响应UserInfo数据: (null)\n原请求UserInfo数据: (null)"));
  EXPECT_FALSE(delegate_->wbtoken);

  // A refused authorisation still stores its token (here an empty one) and says "验证成功".
  auto denied = std::make_shared<sdk::WBAuthorizeResponse>();
  denied->statusCode = sdk::WeiboSDKResponseStatusCodeAuthDeny;
  // This answer is passed directly to the delegate, while the next one travels through
  // handleOpenURL with currentSDK set to 1 so that the Weibo client delivers it.
  delegate_->didReceiveWeiboResponse(*denied);
  EXPECT_EQ(delegate_->wbtoken, std::optional<std::string>(""));
  auto granted = std::make_shared<sdk::WBAuthorizeResponse>();
  granted->accessToken = "2.00abcTOKEN";
  granted->userID = "55";
  delegate_->currentSDK = 1;
  sdk::WeiboSDK::queueResponse(granted);
  EXPECT_TRUE(delegate_->handleOpenURL(std::string("wb") + kWeiboAppKey + "://response"));
  EXPECT_EQ(delegate_->wbtoken, std::optional<std::string>("2.00abcTOKEN"));
  // The token is stored, but the log never shows it.
  EXPECT_TRUE(log.contains("wbtoken  <hidden, 12 characters> "));
  EXPECT_TRUE(log.contains("response.userId: 55\nresponse.accessToken: <hidden, 12 characters>"));
  EXPECT_FALSE(log.contains("2.00abcTOKEN"));

  // A request from Weibo is only logged; the status shown in that log line is 0.
  delegate_->didReceiveWeiboRequest(sdk::WBProvideMessageForWeiboRequest{});
  EXPECT_TRUE(log.contains("  request "));
  EXPECT_TRUE(log.contains(" Sina response －－－－  message  响应状态: 0"));

  EXPECT_EQ(alertTexts(),
            (std::vector<std::string>{"分享新浪微博成功|<none>|确定", "验证成功|<none>|确定", "验证成功|<none>|确定"}));
}

TEST_F(AppDelegateTest, EachEntryIntoTheBackgroundEndsItsOwnTask) {
  launch();
  auto& app = ui::Application::shared();
  base::LogCapture log;
  app.setApplicationIconBadgeNumber(4);
  // Entering the background twice must start two separate tasks, each of which is ended on its
  // own.
  delegate_->applicationDidEnterBackground();
  delegate_->applicationDidEnterBackground();
  EXPECT_TRUE(sdk::DianRu::shared().isPaused());
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_EQ(app.backgroundTasks().size(), 2u);
  // Once the loop drains, each task has been handed back normally, which logs one "222222222" line
  // per task and no expiration marker.
  loop().runUntilIdle();
  EXPECT_TRUE(app.backgroundTasks().empty());
  int handBacks = 0;
  for (const auto& line : log.lines()) handBacks += line == "222222222";
  EXPECT_EQ(handBacks, 2);
  EXPECT_TRUE(log.contains("### -->backgroundinghandler"));
  EXPECT_FALSE(log.contains("111111111"));

  // The allowance runs out before the hand-back: the expiration handler ends it, once.
  log.clear();
  delegate_->applicationDidEnterBackground();
  // Forcing the tasks to expire runs the expiration handler instead, which logs "111111111" and
  // ends the task, so the normal hand-back marker must not follow.
  app.expireBackgroundTasks();
  loop().runUntilIdle();
  EXPECT_TRUE(app.backgroundTasks().empty());
  EXPECT_TRUE(log.contains("111111111"));
  EXPECT_FALSE(log.contains("222222222"));

  delegate_->notifiNum = 3;
  app.setApplicationIconBadgeNumber(3);
  // Becoming active resumes the offer-wall SDK and resets both the badge and the notification
  // count to 0.
  delegate_->applicationDidBecomeActive();
  EXPECT_FALSE(sdk::DianRu::shared().isPaused());
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_EQ(delegate_->notifiNum, 0);
}

TEST_F(AppDelegateTest, ExitFadesTheWindowForOneSecondThenExitsWithZero) {
  launch();
  // Button index 1 of the exit alert does nothing: two seconds later no exit has been recorded.
  delegate_->clickedButtonAtIndex(*ui::AlertView::make("t", std::nullopt, {}, "a", {"b"}), 1);
  loop().fastForwardBy(2.0);
  EXPECT_TRUE(exits_.empty());

  // Button index 0 starts the exit: the window's alpha drops to 0 at once.
  delegate_->clickedButtonAtIndex(*ui::AlertView::make("t", std::nullopt, {}, "a", {"b"}), 0);
  EXPECT_EQ(delegate_->window->alpha(), 0);
  // The exit fires exactly one second later: nothing at 0.999 s, and the exit with code 0 after
  // the last 0.001 s.
  loop().fastForwardBy(0.999);
  EXPECT_TRUE(exits_.empty());
  loop().fastForwardBy(0.001);
  EXPECT_EQ(exits_, std::vector<int>{0});
}

// What the screens stored reaches the disk when the application goes to the background, ends
// itself, or is ended by the system, whenever the store itself would write it.
TEST_F(AppDelegateTest, StoredPreferencesAreWrittenOnTheWayOut) {
  struct Case {
    const char* name;
    // Each case leaves the application in a different way, and each must write the store to disk.
    void (*leave)(AppDelegate&);
  };
  const Case cases[] = {
      {"background", [](AppDelegate& d) { d.applicationDidEnterBackground(); }},
      {"exit", [](AppDelegate& d) { d.exitApplication(); }},
      {"terminate", [](AppDelegate& d) { d.applicationWillTerminate(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject("account", base::Json("alice"));
    // The file as the disk holds it, behind the store's back: gone.
    std::error_code ec;
    // The error_code overload keeps remove from throwing when the file is already absent.
    std::filesystem::remove(defaults.file(), ec);
    ASSERT_FALSE(std::filesystem::exists(defaults.file()));
    c.leave(*delegate_);
    // The file can only exist again if the leave path wrote the store itself, since it was deleted
    // just above.
    const auto written = base::Files::readFile(defaults.file());
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("\"alice\""), std::string::npos) << *written;
    // Two seconds lets a pending exit fade complete before the next case launches again.
    loop().fastForwardBy(2.0);
  }
  // A value stored during the exit's fade is written before the process ends.
  exits_.clear();
  // The exit starts first, and a value is then stored during the one-second fade, after which the
  // file is deleted; the file must still reappear holding that value by the time the exit fires.
  delegate_->exitApplication();
  base::UserDefaults::standard().setObject("toUid", base::Json("bob"));
  std::error_code ec;
  std::filesystem::remove(base::UserDefaults::standard().file(), ec);
  loop().fastForwardBy(1.0);
  EXPECT_EQ(exits_, std::vector<int>{0});
  const auto written = base::Files::readFile(base::UserDefaults::standard().file());
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("\"bob\""), std::string::npos);
}

TEST_F(AppDelegateTest, ReachabilityFollowsTheNetwork) {
  launch();
  EXPECT_TRUE(delegate_->isReachable);
  // The delegate only sees the new status after the loop delivers the monitor's notification; a
  // mobile-data connection counts as reachable, just as Wi-Fi does.
  device::Reachability::setNetworkStatus(device::NetworkStatus::NotReachable);
  loop().runUntilIdle();
  EXPECT_FALSE(delegate_->isReachable);
  device::Reachability::setNetworkStatus(device::NetworkStatus::ReachableViaWWAN);
  loop().runUntilIdle();
  EXPECT_TRUE(delegate_->isReachable);
}

TEST_F(AppDelegateTest, CrashLoggerWritesTheExceptionAndTheStack) {
  base::LogCapture log;
  AppDelegate::logUncaughtException(std::make_exception_ptr(std::runtime_error("boom")));
  // A thrown value that is not an exception is logged with a generic message instead of a
  // description.
  AppDelegate::logUncaughtException(std::make_exception_ptr(42));
  // Each call logs two lines, the message and a stack trace, so two calls give four lines.
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0], "CRASH: boom");
  EXPECT_EQ(log.lines()[1].rfind("Stack Trace: ", 0), 0u);
  // The stack line must carry something after its prefix, not the prefix alone.
  EXPECT_GT(log.lines()[1].size(), std::string("Stack Trace: ").size());
  EXPECT_EQ(log.lines()[2], "CRASH: unknown exception");
}

TEST_F(AppDelegateTest, BarLookFollowsTheSystemVersion) {
  struct Case {
    const char* version;
    const char* background;
    ui::StatusBarStyle style;
    bool whiteTitle;
  } cases[] = {{"7.0", "navBg64", ui::StatusBarStyle::LightContent, true},
               {"8.1.2", "navBg64", ui::StatusBarStyle::LightContent, true},
               {"6.1.3", "navBg44", ui::StatusBarStyle::Default, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // restart comes before the system version is set, so the new version applies to a fresh
    // process state.
    restart();
    device::Device::facts().systemVersion = c.version;
    // The status bar is set to light first, so the 6.1.3 case proves that the navigation
    // controller sets it back to the default style.
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
    auto nav = BaseNavCtrl::make(std::make_shared<ui::ViewController>());
    // Asking for the view loads it, and that is when the bar look is applied.
    nav->view();
    EXPECT_EQ(nav->delegate(), nav);
    EXPECT_EQ(nav->navigationBar().backgroundImageName(), c.background);
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), c.style);
    EXPECT_EQ(nav->navigationBar().titleColor.has_value(), c.whiteTitle);
    // The shared appearance is given a title shadow only on the 7.0 and 8.1.2 cases, along with
    // the white title below.
    EXPECT_EQ(NavigationBarAppearance::shared().titleShadowColor.has_value(), c.whiteTitle);
    if (c.whiteTitle) {
      EXPECT_EQ(nav->navigationBar().titleColor, ui::Color::rgb255(255, 255, 255, 1));
      EXPECT_EQ(nav->navigationBar().titleFont, ui::Font::boldSystemFont(18));
      EXPECT_EQ(NavigationBarAppearance::shared().titleColor, ui::Color::rgb255(245, 245, 245, 1));
      EXPECT_EQ(NavigationBarAppearance::shared().titleShadowColor, ui::Color::rgb255(0, 0, 0, 0.8));
      EXPECT_EQ(NavigationBarAppearance::shared().titleShadowOffset, ui::Size(0, 1));
    }
  }
}

// ---- the local-notification chain ----

class NotificationChainTest : public AppDelegateTest {
 protected:
  // Each notification test starts from a launched application with a stored uid, because the
  // finish-tips request is sent only when a uid is stored.
  void SetUp() override {
    AppDelegateTest::SetUp();
    Tool::SaveUID(base::Json("100001"));
    launch();
  }
  static const std::vector<ui::LocalNotification>& notes() {
    return ui::Application::shared().scheduledLocalNotifications();
  }
};

TEST_F(NotificationChainTest, OneNotificationPerMessageEvery1_8SecondsWithTheBadgeCounting) {
  auto& app = ui::Application::shared();
  delegate_->requestNotificationTip();
  loop().runUntilIdle();

  // The request carries the stored uid, a platform type of 2 and the fixture's clock reading as
  // its timestamp.
  auto r = front_->lastRequest("finishtips.action");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->field("uid"), "100001");
  EXPECT_EQ(r->field("platType"), "2");
  EXPECT_EQ(r->field("tstamp"), "1700000000");
  for (const auto& f : r->fields) EXPECT_NE(f.name, "sign");  // unsigned
  // The flag is set once the answer has been accepted.
  EXPECT_TRUE(delegate_->canRequestOpenApp);

  // The first message is scheduled at once with badge 1; each later one follows 1.8 s after the
  // previous, so nothing new appears at 1.7 s and the second appears at 1.8 s.
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
  loop().fastForwardBy(1.7);
  EXPECT_EQ(notes().size(), 1u);
  loop().fastForwardBy(0.1);
  ASSERT_EQ(notes().size(), 2u);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
  loop().fastForwardBy(1.8);
  ASSERT_EQ(notes().size(), 3u);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
  // After the third message the chain stops, even ten seconds later, and its index returns to 0.
  loop().fastForwardBy(10.0);
  EXPECT_EQ(notes().size(), 3u);
  EXPECT_EQ(delegate_->msgIndex(), 0);

  const std::vector<std::string> bodies{"任务一", "任务二", "任务三"};
  for (std::size_t i = 0; i < notes().size(); ++i) {
    EXPECT_EQ(notes()[i].alertBody, bodies[i]);
    EXPECT_EQ(notes()[i].soundName, "default");
    EXPECT_EQ(notes()[i].alertAction, "你锁屏啦，通知时间到啦");
    EXPECT_EQ(notes()[i].userInfo, (base::Json{{"nfkey", 1}}));
    // Each note carries the same sound, action text and user info, and has a fire date of 0.
    EXPECT_EQ(notes()[i].fireDate, 0);
  }

  // Becoming active clears the count; the next chain counts from 1 again.
  delegate_->applicationDidBecomeActive();
  // After the count is cleared, the next chain's first note sets the badge back to 1, not 4.
  delegate_->requestNotificationTip();
  loop().runUntilIdle();
  EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
}

// The action text is the bundle's translation of its key; the key itself where there is none.
TEST_F(NotificationChainTest, ActionTextComesFromTheBundlesLocalizableStrings) {
  struct Case {
    const char* strings;
    const char* action;
  };
  const Case cases[] = {
      {"\"你锁屏啦，通知时间到啦\" = \"去看看\";\n", "去看看"},
      {"\"其他\" = \"别的\";\n", "你锁屏啦，通知时间到啦"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strings);
    restart();
    // The bundle directory may not exist after a restart, so it is created before the strings file
    // is written into it.
    std::filesystem::create_directories(base::Files::bundleDir());
    ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "Localizable.strings", c.strings));
    delegate_->requestNotificationTip();
    loop().runUntilIdle();
    ASSERT_FALSE(notes().empty());
    // The first case has a translation for the action key; the second has only an unrelated key,
    // so the key itself is used.
    EXPECT_EQ(notes()[0].alertAction, c.action);
  }
}

TEST_F(NotificationChainTest, InActiveShowsThePreviousAnswersMessagesOnce) {
  delegate_->requestNotificationTip();
  // Ten seconds is enough for the three-message chain to finish and fill the message list that the
  // in-active alert reads.
  loop().fastForwardBy(10.0);
  // Clearing the queue leaves only the alert shown by the next call to be counted.
  ui::AlertQueue::shared().reset();
  base::LogCapture log;
  delegate_->showLocalNotifiWithMessageInActive();
  // The alert lists every message with a trailing newline after each one, with no title, followed
  // by the button text.
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"任务一\n任务二\n任务三\n|<none>|确定"}));
  EXPECT_TRUE(log.contains("in Active "));
  // Showing the alert empties the message list at once.
  EXPECT_TRUE(delegate_->msgArr2().empty());
  loop().fastForwardBy(10.0);  // its own request refills the list for the next time
  EXPECT_EQ(delegate_->msgArr2().size(), 3u);
}

// A finish-tips answer keeps its first 100 messages, whatever its length: 100 notifications
// and an alert of 100 lines; the rest is logged and dropped.
TEST_F(NotificationChainTest, AnAnswerKeepsItsFirst100Messages) {
  const struct {
    int messages;
    const char* dropped;  // the log line; null: none
  } cases[] = {
      {100, nullptr},
      {101, "FinshTipURL - 1 messages beyond the first 100 are not kept"},
      {1000000, "FinshTipURL - 999900 messages beyond the first 100 are not kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messages);
    restart();
    // Notes may remain from before the restart, so only the increase is counted.
    const std::size_t before = notes().size();
    std::string text = R"({"errMsg":"","messages":[)";
    // This builds a JSON array "m1" through "mN", with a comma before every element except the
    // first.
    for (int i = 1; i <= c.messages; ++i) text += (i > 1 ? ",\"m" : "\"m") + std::to_string(i) + "\"";
    text += "]}";
    front_->scriptOnce("finishtips.action", service::Script::raw(200, "application/json", std::move(text)));
    base::LogCapture log;
    delegate_->showLocalNotifiWithMessageInActive();
    loop().runUntilIdle();
    // Only the first 100 messages are kept, so the last one kept is "m100" whatever the length of
    // the answer.
    ASSERT_EQ(delegate_->msgArr2().size(), 100u);
    EXPECT_EQ(delegate_->msgArr2().back(), "m100");
    // The drop is logged only when messages were actually cut off: 101 − 100 = 1, and 1000000 −
    // 100 = 999900.
    EXPECT_EQ(log.contains("beyond the first"), c.dropped != nullptr);
    if (c.dropped) {
      EXPECT_TRUE(log.contains(c.dropped));
    }
    // A hundred notes 1.8 s apart need 99 × 1.8 = 178.2 s, and 200 s covers that.
    loop().fastForwardBy(200.0);
    ASSERT_EQ(notes().size() - before, 100u);
    EXPECT_EQ(notes().back().alertBody, "m100");
    EXPECT_EQ(delegate_->msgIndex(), 0);
    ui::AlertQueue::shared().reset();
    delegate_->showLocalNotifiWithMessageInActive();
    const std::vector<std::string> alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert has one newline per message, so 100 newlines means 100 lines.
    EXPECT_EQ(std::count(alerts[0].begin(), alerts[0].end(), '\n'), 100);
  }
}

TEST_F(NotificationChainTest, ErrorsAndFailuresClearTheFlagAndNotifyNothing) {
  struct Case {
    const char* name;
    service::Script script;
    bool flag;
  } cases[] = {
      {"errMsg", service::Script::json({{"errMsg", "用户不存在"}, {"messages", {"x"}}}), false},
      {"failure", service::Script::fail("timed out"), false},
      {"not json", service::Script::raw(200, "text/html", "<html>"), false},
      {"messages not a list", service::Script::json({{"errMsg", ""}, {"messages", "x"}}), true},
      {"no messages", service::Script::json({{"errMsg", nullptr}}), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is set to the opposite of the expected value first, so each case proves that the
    // answer itself set it.
    delegate_->canRequestOpenApp = !c.flag;
    front_->scriptOnce("finishtips.action", c.script);
    delegate_->requestNotificationTip();
    // An error message, a transport failure or a non-JSON body clears the flag; a malformed or
    // missing message list leaves it set; no case schedules a note or shows an alert.
    loop().fastForwardBy(5.0);
    EXPECT_EQ(delegate_->canRequestOpenApp, c.flag);
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(alertTexts().empty());
  }
}

// A "messages" that is not a list is logged by its kind, length and start, never whole.
TEST_F(NotificationChainTest, AMessagesThatIsNotAListIsLoggedByItsStart) {
  front_->scriptOnce("finishtips.action",
                     service::Script::json({{"errMsg", ""}, {"messages", std::string(1u << 20, 'm')}}));
  base::LogCapture log;
  delegate_->requestNotificationTip();
  loop().runUntilIdle();
  std::vector<std::string> lines;
  for (const auto& line : log.lines()) {
    if (line.rfind("FinshTipURL - Error: ", 0) == 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "FinshTipURL - Error: \"messages\" is not a list: a text of 1048576 bytes: " + std::string(64, 'm') + "…");
  // The line is the 21-byte prefix, the 26-byte reason, the 25-byte size phrase, 64 bytes of text
  // and the 3-byte UTF-8 ellipsis: 21 + 26 + 25 + 64 + 3 = 139.
  EXPECT_EQ(lines[0].size(), 139u);
  EXPECT_TRUE(notes().empty());
}

TEST_F(NotificationChainTest, NothingIsSentWithoutAStoredUid) {
  // Saving null clears the uid, so neither a request nor an alert may follow.
  Tool::SaveUID(nullptr);
  delegate_->showLocalNotifiWithMessageInActive();
  loop().runUntilIdle();
  EXPECT_TRUE(front_->requestsTo("finishtips.action").empty());
  EXPECT_TRUE(alertTexts().empty());
}

TEST_F(NotificationChainTest, PlaySoundStartsTheChainOnlyWithTheSoundResource) {
  // Without the sound file in the bundle no request is sent, but the audio session stays active.
  delegate_->playSound();
  loop().runUntilIdle();
  EXPECT_TRUE(front_->requestsTo("finishtips.action").empty());
  EXPECT_TRUE(device::AudioSession::sharedInstance().isActive());

  std::filesystem::create_directories(base::Files::bundleDir());
  // Once the sound resource exists, one call plays it, sends one request, and schedules the first
  // note of the chain.
  ASSERT_TRUE(base::Files::writeFileAtomic(base::Files::bundleDir() / "none.mp3", "ID3"));
  delegate_->playSound();
  loop().runUntilIdle();
  EXPECT_EQ(front_->requestsTo("finishtips.action").size(), 1u);
  EXPECT_EQ(device::AudioPlayer::playingCount(), 1);
  EXPECT_EQ(notes().size(), 1u);
}

}  // namespace
