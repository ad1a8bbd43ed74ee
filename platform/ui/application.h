#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace ui {

class Window;

enum class StatusBarStyle { Default, LightContent };

// A notification handed to the system for delivery at `fireDate` (seconds since 1970;
// 0 = at once).
struct LocalNotification {
  double fireDate = 0;
  std::string timeZone;  // empty: the default time zone
  std::string alertBody;
  std::string soundName;  // "default" for the default sound
  std::string alertAction;
  base::Json userInfo;  // null when none
};

using BackgroundTaskId = std::uint64_t;
inline constexpr BackgroundTaskId kInvalidBackgroundTask = 0;

// The running application as the system shows it: badge, status bar, network-activity
// indicator, URLs handed to other applications, background tasks, local notifications
// and the key window. One instance per process; reset() restores launch values (tests).
class Application {
 public:
  static Application& shared();
  void reset();

  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }

  void setApplicationIconBadgeNumber(int n) { badge_ = n < 0 ? 0 : n; }
  int applicationIconBadgeNumber() const { return badge_; }

  void setStatusBarStyle(StatusBarStyle s) { statusBarStyle_ = s; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  bool isStatusBarHidden() const { return statusBarHidden_; }

  // Whether some application takes the URL: it must be a well-formed absolute URL (a
  // scheme of letters, digits, "+", "-", "." followed by ":" and no spaces or control
  // characters) whose scheme is one the system or an installed application handles
  // ("http", "https", "itms", "itms-apps", "tel", "mailto", "sms" and any scheme added
  // with addOpenableScheme).
  bool canOpenURL(const std::string& url) const;
  // Hands the URL to the system; answers whether it was taken. Taken URLs are recorded.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void addOpenableScheme(const std::string& scheme);
  void removeOpenableScheme(const std::string& scheme);

  // Background tasks: ids start at 1 and increase; the expiration handler runs when the
  // system's allowance runs out (expireBackgroundTasks, driven by tests or the driver).
  BackgroundTaskId beginBackgroundTask(std::function<void()> expirationHandler);
  void endBackgroundTask(BackgroundTaskId id);            // unknown or ended ids are ignored
  std::vector<BackgroundTaskId> backgroundTasks() const;  // the open ones, in order
  void expireBackgroundTasks();

  void scheduleLocalNotification(LocalNotification n) { notifications_.push_back(std::move(n)); }
  const std::vector<LocalNotification>& scheduledLocalNotifications() const { return notifications_; }

  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& w) { keyWindow_ = w; }

 private:
  Application();
  bool networkActivity_ = false;
  int badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  std::vector<std::string> openedURLs_;
  std::set<std::string> schemes_;
  BackgroundTaskId nextTask_ = 1;
  std::map<BackgroundTaskId, std::function<void()>> tasks_;
  std::vector<LocalNotification> notifications_;
  std::weak_ptr<Window> keyWindow_;
};

}  // namespace ui
