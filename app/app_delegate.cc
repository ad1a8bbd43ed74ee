/*
 * The application delegate builds the window at launch, sets the shared state to its launch
 * values, installs a terminate logger, watches reachability and registers the outside share and
 * offer clients. It then shows the first-launch screen when no user identifier is stored, or the
 * drawer deck otherwise; launchEnd later swaps in the same deck. Once playSound has started its
 * looping audio, it asks "finishtips.action" for messages. Each message goes both into msgArr_,
 * which feeds a chain of local notifications 1.8 s apart, and into msgArr2_, which one in-app
 * alert shows. Incoming share URLs go to the client chosen by currentSDK.
 */
#include "app/app_delegate.h"

#include <execinfo.h>

#include <cstdlib>
#include <optional>

#include "app/base_nav_ctrl.h"
#include "core/base_model.h"
#include "core/bind.h"
#include "core/request.h"
#include "core/tool.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/strings_file.h"
#include "platform/base/user_defaults.h"
#include "platform/device/audio.h"
#include "platform/device/device.h"
#include "platform/device/reachability.h"
#include "platform/sdk/offer_wall.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/drawer_controller.h"
#include "platform/ui/window.h"
#include "shell/left_menu_ctrl.h"
#include "shell/main_center_view_ctrl.h"
#include "shell/right_menu_ctrl.h"

namespace {

constexpr double kNotificationInterval = 1.8;
// The most "messages" of one finish-tips answer kept. Each is kept twice: a local notification
// of its own, one every 1.8 s, and a line of the in-app alert. A real answer names the few
// tasks finished since the last one; 100 messages are three minutes of notifications and an
// alert of 100 lines, while a list of any length would notify for hours and keep every text.
constexpr std::size_t kMaxTipMessages = 100;
// Seconds the window takes to fade to transparent before the process ends.
constexpr double kExitFadeDuration = 1.0;
// Looked up in Localizable.strings for the notification's action text; without a translation the
// key itself is shown.
constexpr const char* kNotificationActionKey = "你锁屏啦，通知时间到啦";

// Empty until setExitHook is called; while it is empty, exitApplication ends the process with
// std::exit.
AppDelegate::ExitHook& exitHook() {
  static AppDelegate::ExitHook hook;
  return hook;
}

// The bundle's translation of a key ("Localizable.strings"), or the key itself.
std::string localizedString(const std::string& key) {
  // The strings file is read and parsed again on every call; a missing file, an unreadable table
  // or an absent key all give back the key.
  if (auto path = base::Files::pathForResource("Localizable", "strings")) {
    if (auto table = base::readStringsFile(*path)) {
      auto it = table->find(key);
      if (it != table->end()) return it->second;
    }
  }
  return key;
}

// "%@" of an optional text: the text, or "(null)".
std::string describeText(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

// A share client's details as the log shows them ("(null)" for none).
std::string describeJson(const base::Json& json) { return json.is_null() ? "(null)" : base::describe(json).str(); }

}  // namespace

// With a hook set, the end of the exit fade passes exit code 0 to it instead of ending the
// process.
void AppDelegate::setExitHook(ExitHook hook) { exitHook() = std::move(hook); }

// Undoes only what NetWorkObserver set up: observing_ guards the removal, and a null reachability_
// means no notifier was started.
AppDelegate::~AppDelegate() {
  if (observing_) base::NotificationCenter::defaultCenter().removeObserver(this);
  if (reachability_) reachability_->stopNotifier();
}

bool AppDelegate::didFinishLaunchingWithOptions(const base::Json& /*launchOptions*/) {
  // 1. The window, with the main screen's bounds.
  const auto& facts = device::Device::facts();
  // The screen size is set before the window is made, so the window takes these bounds.
  ui::Screen::setSize(ui::Size(facts.screenWidth, facts.screenHeight));
  window = ui::Window::make();

  // 2. Launch values of the shared state.
  canRequestOpenApp = false;
  currentWallBack = 0;
  // -1 matches neither client case in handleOpenURL, so incoming URLs are refused until something
  // sets currentSDK.
  currentSDK = -1;
  notifiNum = 0;
  // The notification chain starts again at its first message.
  msgIndex_ = 0;

  // 3. The uncaught-exception logger.
  std::set_terminate(&AppDelegate::uncaughtExceptionHandler);

  // 4. The chain's message lists.
  msgArr_.clear();
  msgArr_.reserve(2);
  msgArr2_.clear();
  msgArr2_.reserve(2);

  // 5. The client version.
  Tool::SaveVersion();

  // 6. Reachability.
  NetWorkObserver();

  // 7. The outside clients, with the identifiers their services issued to this client.
  sdk::DianRu::shared().prepare(base::Settings::get("dianruAppKey", ""));
  sdk::WXApi::registerApp(base::Settings::get("wechatAppId", ""));
  sdk::Qumi::shared().start(base::Settings::get("qumiAppId", ""), base::Settings::get("qumiSecret", ""),
                            sdk::Qumi::kChannel);
  sdk::WeiboSDK::registerApp(base::Settings::get("weiboAppKey", ""));
  sdk::WeiboSDK::enableDebugMode(true);

  // 8. Badge.
  ui::Application::shared().setApplicationIconBadgeNumber(0);

  // 9. Audio session for playback; errors are ignored.
  auto& audio = device::AudioSession::sharedInstance();
  audio.setCategory(device::AVAudioSessionCategoryPlayback);
  audio.setActive(true);

  // 10. First launch: the first-launch screen; else the deck at once.
  if (Tool::GetUID().empty()) {
    // The launch screen gets this delegate through a weak pointer, so it does not keep the
    // delegate alive; shared_from_this needs the delegate to be owned by a shared_ptr already.
    auto launch = LaunchViewCtrl::make();
    launch->delegate = std::weak_ptr<LaunchEndDelegate>(shared_from_this());
    window->setRootViewController(launch);
    window->makeKeyAndVisible();
    sdk::YouMi::shared().setFullScreenWindow(std::weak_ptr<void>(window));
  } else {
    // A returning user never sees the launch screen.
    launchEnd2();
  }
  return true;
}

// The end of the first-launch and login screens; it builds the same deck a returning user gets.
void AppDelegate::launchEnd() { launchEnd2(); }

void AppDelegate::launchEnd2() {
  // center keeps the home screen reachable outside the deck.
  auto home = MainCenterViewCtrl::make(MainCenterViewCtrl::kNibName);
  center = home;
  auto centerStack = BaseNavCtrl::make(home);
  auto left = LeftMenuCtrl::make(LeftMenuCtrl::kNibName);
  auto right = RightMenuCtrl::make(RightMenuCtrl::kNibName);

  // The home screen sits in its navigation stack at the centre, with the two menus on either side.
  auto deck = ui::DrawerController::make(centerStack, left, right);
  deck->navigationControllerIntegrated = true;
  deck->delegateReachesChildren = true;
  deck->panAnywhere = true;
  deck->elastic = true;
  deck->leftLedge = 140;
  deck->rightLedge = 180;
  mainDeckCtrl = deck;

  // The window made at launch is reused; a new one is made only when none exists yet.
  if (!window) window = ui::Window::make();
  window->setRootViewController(deck);
  window->makeKeyAndVisible();
}

void AppDelegate::applicationWillResignActive() {}

void AppDelegate::applicationDidEnterBackground() {
  sdk::DianRu::shared().pause();
  auto& app = ui::Application::shared();
  app.setApplicationIconBadgeNumber(0);
  base::log("### -->backgroundinghandler");
  // What the screens stored must be on disk before the system may end a suspended process.
  base::UserDefaults::standard().synchronize();

  // Each entry into the background has its own task; its expiration handler and its
  // hand-back share that one identifier.
  auto task = std::make_shared<ui::BackgroundTaskId>(ui::kInvalidBackgroundTask);
  *task = app.beginBackgroundTask([task] {
    // Runs the end on the main loop, like the hand-off below. The shared identifier lets whichever
    // path runs first end the task; the other then finds kInvalidBackgroundTask and does nothing.
    base::RunLoop::main().post([task] {
      if (*task != ui::kInvalidBackgroundTask) {
        ui::Application::shared().endBackgroundTask(*task);
        *task = ui::kInvalidBackgroundTask;
        base::log("111111111");
      }
    });
  });
  // The hand-off to other work, which passes back to the main loop to end the task.
  base::RunLoop::main().post([task] {
    // Posted twice, so the task ends on a later pass of the main loop, after the work queued
    // meanwhile has run.
    base::RunLoop::main().post([task] {
      if (*task != ui::kInvalidBackgroundTask) {
        ui::Application::shared().endBackgroundTask(*task);
        *task = ui::kInvalidBackgroundTask;
        base::log("222222222");
      }
    });
  });
}

void AppDelegate::playSound() {
  // Without "none.mp3" in the bundle nothing plays and no tip request goes out, but the audio
  // session is still made active.
  if (auto path = base::Files::pathForResource("none", "mp3")) {
    device::Error error;
    if (auto player = device::AudioPlayer::make(*path, &error)) {
      player->volume = 1.0f;
      // A negative loop count repeats the sound until it is stopped.
      player->numberOfLoops = -1;
      player->prepareToPlay();
      player->play();
      player_ = player;  // kept playing while the delegate lives
      requestNotificationTip();
      base::log("player ");
    }
  }
  auto& audio = device::AudioSession::sharedInstance();
  audio.setActive(true);
  audio.setCategory(device::AVAudioSessionCategoryPlayback);
}

void AppDelegate::requestNotificationTip() {
  // Only msgArr_ is emptied here; msgArr2_ keeps growing until the in-app alert shows it.
  msgArr_.clear();
  // A stored identifier that isEmptyValue counts as empty sends no request.
  if (base::isEmptyValue(base::Json(Tool::GetUID()))) return;

  ServiceRequest::send("finishtips.action", ServiceRequest::form({"uid", "platType", "tstamp"}),
                       bindWeak(weak_from_this(), &AppDelegate::notificationTipAnswered),
                       bindWeak(weak_from_this(), [](AppDelegate& self, const std::string& error) {
                         base::logf("FinshTipURL - Error: %@", error);
                         // A failed transfer, like an errMsg answer, clears canRequestOpenApp.
                         self.canRequestOpenApp = false;
                       }));
}

void AppDelegate::notificationTipAnswered(const base::Json& answer) {
  base::logf(" FinshTipURL - JSON: %@", base::describe(answer));
  // errMsg is logged as its text when it is a string, and otherwise through describe, which also
  // gets it when it is absent.
  const base::Json* err = base::findValue(answer, "errMsg");
  if (err && err->is_string()) {
    base::logf("errMsg %@", err->get_ref<const std::string&>());
  } else {
    base::logf("errMsg %@", base::describe(err));
  }
  if (ServiceRequest::hasErrMsg(answer)) {
    canRequestOpenApp = false;
    return;
  }
  // A list is used, while an absent or null member means no messages. Any other type is logged as
  // an error and treated as an empty list, yet the answer still counts as a success and the chain
  // is started.
  const base::Json* messages = base::findValue(answer, "messages");
  const bool isList = messages && messages->is_array();
  if (messages && !messages->is_null() && !isList) {
    base::logf("FinshTipURL - Error: %@", "\"messages\" is not a list: " + base::excerptOf(*messages));
  }
  // Logged before the cap: an answer with 250 messages logs 250 but keeps at most kMaxTipMessages.
  const std::size_t count = isList ? messages->size() : 0;
  base::logf("msgArr have num %d ", std::to_string(count));
  if (isList) {
    for (const auto& element : base::keptEntries(*messages, kMaxTipMessages, "FinshTipURL", "messages")) {
      // Each element, whatever its type, becomes a text with a bounded length.
      std::string text = base::keptText(element, TextBound::kDescription, "FinshTipURL - message");
      base::logf("msg  %@ ", text);
      msgArr_.push_back(text);
      msgArr2_.push_back(std::move(text));
    }
  }
  canRequestOpenApp = true;
  showLocalNotifiWithMessage();
}

// Each call schedules the message at msgIndex_, raises the badge, moves the index on and calls
// itself again 1.8 s later. The call after the last message resets the index to 0 and ends the
// chain. For example, three messages fire at 0, 1.8 and 3.6 s, and the reset comes at 5.4 s.
void AppDelegate::showLocalNotifiWithMessage() {
  // An empty list ends the chain without touching msgIndex_.
  if (msgArr_.empty()) return;
  if (msgIndex_ < static_cast<int>(msgArr_.size())) {
    const std::string& message = msgArr_[static_cast<std::size_t>(msgIndex_)];
    ui::LocalNotification n;
    n.fireDate = 0;  // at once
    n.alertBody = base::format("%@", {message});
    base::logf("[_msgArr objectAtIndex:_msgIndex]  %@ ", message);
    n.soundName = "default";
    n.alertAction = localizedString(kNotificationActionKey);
    n.userInfo = base::Json{{"nfkey", 1}};
    auto& app = ui::Application::shared();
    app.scheduleLocalNotification(std::move(n));
    ++notifiNum;
    // The badge counts every notification since the app last became active, where notifiNum is
    // reset.
    app.setApplicationIconBadgeNumber(notifiNum);
    ++msgIndex_;
    chainCalls_.after(kNotificationInterval, bindWeak(weak_from_this(), &AppDelegate::showLocalNotifiWithMessage));
  } else {
    msgIndex_ = 0;
  }
}

// Sends a new tip request first. The alert shows msgArr2_ as it stands after that call, one
// message per line, and then empties it, so each message appears in at most one alert.
void AppDelegate::showLocalNotifiWithMessageInActive() {
  requestNotificationTip();
  if (msgArr2_.empty()) return;
  std::string joined;
  for (const auto& m : msgArr2_) joined += base::format("%@\n", {m});
  base::log("in Active ");
  ui::showAlert(joined, std::nullopt, "确定");
  msgArr2_.clear();
}

void AppDelegate::applicationWillEnterForeground() {}

void AppDelegate::applicationDidBecomeActive() {
  sdk::DianRu::shared().resume();
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  // The next chain numbers its badge from 1 again.
  notifiNum = 0;
}

void AppDelegate::applicationWillTerminate() { base::UserDefaults::standard().synchronize(); }

void AppDelegate::clickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
  // Button 0 exits the app; any other button only closes the alert.
  if (buttonIndex == 0) exitApplication();
}

void AppDelegate::exitApplication() {
  base::UserDefaults::standard().synchronize();
  // The fade holds the window weakly, so it does not keep a released window alive.
  std::weak_ptr<ui::Window> faded = window;
  ui::animate(
      kExitFadeDuration,
      [faded] {
        if (auto w = faded.lock()) w->setAlpha(0);
      },
      [](bool /*finished*/) {
        // Anything stored during the fade goes to disk too.
        base::UserDefaults::standard().synchronize();
        if (exitHook()) {
          exitHook()(0);
        } else {
          std::exit(0);
        }
      });
}

// May be called again: the earlier observer and notifier are removed first, so nothing is
// registered twice.
void AppDelegate::NetWorkObserver() {
  auto& center = base::NotificationCenter::defaultCenter();
  if (observing_) center.removeObserver(this, device::kReachabilityChangedNotification);
  center.addObserver(this, device::kReachabilityChangedNotification,
                     bindWeak(weak_from_this(), &AppDelegate::netWorkStatueChanged));
  observing_ = true;

  if (reachability_) reachability_->stopNotifier();
  reachability_ =
      device::Reachability::reachabilityWithHostname(base::Settings::get("reachabilityHost", "www.apple.com"));
  reachability_->reachableBlock = [](device::Reachability&) { base::RunLoop::main().post([] {}); };
  reachability_->unreachableBlock = [](device::Reachability&) { base::RunLoop::main().post([] {}); };
  reachability_->startNotifier();
}

void AppDelegate::netWorkStatueChanged(const base::Notification& note) {
  auto monitor = device::Reachability::fromNotification(note);
  if (!monitor) return;
  // Any status other than NotReachable counts as reachable.
  isReachable = monitor->currentReachabilityStatus() != device::NetworkStatus::NotReachable;
}

void AppDelegate::onReq(const sdk::BaseReq& req) {
  if (const auto* show = dynamic_cast<const sdk::ShowMessageFromWXReq*>(&req)) {
    base::logf("%@", show->mediaObjectDescription);
  }
  // Get-message and launch requests are accepted and do nothing.
}

void AppDelegate::onResp(const sdk::BaseResp& resp) {
  // Only responses to a sent message show an alert; every other response type is ignored.
  if (dynamic_cast<const sdk::SendMessageToWXResp*>(&resp) == nullptr) return;
  ui::showAlert(resp.errCode == sdk::WXSuccess ? "分享成功" : "分享失败", std::nullopt, "OK");
}

void AppDelegate::didReceiveWeiboResponse(const sdk::WBBaseResponse& response) {
  std::optional<std::string> message;
  // A message is built only for send and authorize responses; other response types log "(null)".
  if (dynamic_cast<const sdk::WBSendMessageToWeiboResponse*>(&response)) {
    message = base::format(
        "响应状态: %d\n响应UserInfo数据: %@\n原请求UserInfo数据: %@",
        {std::to_string(response.statusCode), describeJson(response.userInfo), describeJson(response.requestUserInfo)});
    if (response.statusCode == sdk::WeiboSDKResponseStatusCodeSuccess) {
      ui::showAlert("分享新浪微博成功", std::nullopt, "确定");
    }
  } else if (const auto* auth = dynamic_cast<const sdk::WBAuthorizeResponse*>(&response)) {
    message = base::format(
        "响应状态: %d\nresponse.userId: %@\nresponse.accessToken: %@\n响应UserInfo数据: %@\n原请求UserInfo数据: %@",
        {std::to_string(response.statusCode), auth->userID, base::redacted(auth->accessToken),
         describeJson(response.userInfo), describeJson(response.requestUserInfo)});
    // The token itself is kept in wbtoken; only what is logged is redacted.
    wbtoken = auth->accessToken;
    ui::showAlert("验证成功", std::nullopt, "确定");
    // The access token is a credential: the log says that one came, never what it is.
    base::logf("wbtoken  %@ ", base::redacted(*wbtoken));
  }
  base::logf(" Sina response －－－－  message  %@ ", describeText(message));
}

void AppDelegate::didReceiveWeiboRequest(const sdk::WBBaseRequest& request) {
  if (dynamic_cast<const sdk::WBProvideMessageForWeiboRequest*>(&request)) {
    base::logf("  request %@ ", "WBProvideMessageForWeiboRequest " + describeJson(request.userInfo));
  }
}

bool AppDelegate::handleOpenURL(const std::string& url) {
  // 0 routes the URL to the WeChat client and 1 to the Weibo client; every other value refuses the
  // URL.
  switch (currentSDK) {
    case 0:
      return sdk::WXApi::handleOpenURL(url, this);
    case 1:
      return sdk::WeiboSDK::handleOpenURL(url, this);
    case 2:
      return false;  // the Tencent Weibo client: never set
    default:
      return false;
  }
}

bool AppDelegate::openURL(const std::string& url, const std::string& /*sourceApplication*/,
                          const base::Json& /*annotation*/) {
  return handleOpenURL(url);
}

// Rethrowing is the only way to reach what(): a std::exception gives its text, any other thrown
// type gives "unknown exception" and a null pointer gives "(null)". Up to 64 stack frames follow.
void AppDelegate::logUncaughtException(std::exception_ptr exception) {
  std::string what = "(null)";
  if (exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "unknown exception";
    }
  }
  base::logf("CRASH: %@", what);

  void* frames[64];
  const int count = backtrace(frames, 64);
  std::string stack;
  // backtrace_symbols returns one malloc'd block holding all the strings, so a single free
  // releases them; when it returns null, the stack line stays empty.
  if (char** symbols = backtrace_symbols(frames, count)) {
    for (int i = 0; i < count; ++i) {
      if (!stack.empty()) stack += "\n";
      stack += symbols[i];
    }
    std::free(symbols);
  }
  base::logf("Stack Trace: %@", stack);
}

// std::terminate calls this for any cause, not only an uncaught exception, so current_exception
// may be null and the log then reads "(null)". A terminate handler must not return, hence the
// abort.
void AppDelegate::uncaughtExceptionHandler() {
  logUncaughtException(std::current_exception());
  std::abort();
}
