#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_delegate_base.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/sdk/weibo_sdk.h"
#include "platform/sdk/wx_api.h"
#include "platform/ui/alert_view.h"
#include "shell/launch_view_ctrl.h"

namespace device {
class Reachability;
class AudioPlayer;
}  // namespace device

// The application's delegate: starts the client, owns the window and the deck, holds the
// shared application state (AppDelegateBase, reached through Tool::appDlg()), takes the share
// clients' incoming URLs and callbacks, follows the application into the background and back,
// and ends the process on request. One instance lives as long as the process.
class AppDelegate : public AppDelegateBase,
                    public ui::AlertViewDelegate,
                    public sdk::WXApiDelegate,
                    public sdk::WeiboSDKDelegate,
                    public LaunchEndDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // What ends the process; the default is std::exit.
  using ExitHook = std::function<void(int status)>;
  static void setExitHook(ExitHook hook);  // empty: back to std::exit

  AppDelegate() = default;
  ~AppDelegate() override;

  // Launch: window, shared state, crash logger, version, reachability, outside clients,
  // badge, audio session, then the first-launch screen or the deck. Launch options are ignored.
  bool didFinishLaunchingWithOptions(const base::Json& launchOptions = nullptr);
  void launchEnd() override;  // LaunchEndDelegate and AppDelegateBase: builds the deck
  void launchEnd2();          // builds the deck and makes it the window's root

  void applicationWillResignActive();
  void applicationDidEnterBackground();
  // The local-notification chain (nothing starts it; playSound and
  // showLocalNotifiWithMessageInActive are the ways in).
  void playSound();
  void requestNotificationTip();
  void showLocalNotifiWithMessage();
  void showLocalNotifiWithMessageInActive();
  void applicationWillEnterForeground();
  void applicationDidBecomeActive();
  void applicationWillTerminate();
  // Button 0 of an alert naming this delegate ends the process.
  void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // Fades the window out over 1.0 s, then ends the process with status 0.
  void exitApplication() override;
  void NetWorkObserver();
  void netWorkStatueChanged(const base::Notification& note);
  // WeChat callbacks.
  void onReq(const sdk::BaseReq& req) override;
  void onResp(const sdk::BaseResp& resp) override;
  // Weibo callbacks.
  void didReceiveWeiboResponse(const sdk::WBBaseResponse& response) override;
  void didReceiveWeiboRequest(const sdk::WBBaseRequest& request) override;
  // Incoming URLs, routed by currentSDK; false when no client takes them.
  bool handleOpenURL(const std::string& url);
  bool openURL(const std::string& url, const std::string& sourceApplication, const base::Json& annotation);

  // The uncaught-exception logger: "CRASH: %@" with the exception, "Stack Trace: %@" with
  // the call stack. The terminate handler calls it, then aborts.
  static void logUncaughtException(std::exception_ptr exception);

  // The chain's state (tests and the driver).
  const std::vector<std::string>& msgArr() const { return msgArr_; }
  const std::vector<std::string>& msgArr2() const { return msgArr2_; }
  int msgIndex() const { return msgIndex_; }

 private:
  static void uncaughtExceptionHandler();
  // The finishtips answer: an "errMsg" clears canRequestOpenApp; otherwise its "messages" are
  // kept for the notifications and the in-app alert, the flag is set and the chain starts.
  void notificationTipAnswered(const base::Json& answer);

  std::vector<std::string> msgArr_;   // pending notifications
  std::vector<std::string> msgArr2_;  // messages for the in-app alert
  int msgIndex_ = 0;
  base::DelayedCalls chainCalls_;
  std::shared_ptr<device::Reachability> reachability_;
  std::shared_ptr<device::AudioPlayer> player_;
  bool observing_ = false;
};
