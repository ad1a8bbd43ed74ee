#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/notification_center.h"

namespace device {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 2, ReachableViaWWAN = 1 };

// Posted on base::NotificationCenter, the posting monitor as the object, whenever a started
// monitor sees the network change.
inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Watches whether a host can be reached. The network itself is one process-wide state that
// tests and the driver set with setNetworkStatus(); every started monitor then calls its
// reachable/unreachable callback and posts the change notification, on the main loop.
// A monitor made for a host name reports once shortly after startNotifier(), as the name
// resolves.
class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  using Callback = std::function<void(Reachability&)>;

  static std::shared_ptr<Reachability> reachabilityWithHostname(const std::string& hostName);
  ~Reachability();

  const std::string& hostName() const { return hostName_; }
  Callback reachableBlock;
  Callback unreachableBlock;

  bool startNotifier();
  void stopNotifier();
  bool isNotifying() const { return notifying_; }

  NetworkStatus currentReachabilityStatus() const;
  bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }

  // The live monitor a change notification came from, or null.
  static std::shared_ptr<Reachability> fromNotification(const base::Notification& note);

  // --- the network (tests and the driver) ---
  static void setNetworkStatus(NetworkStatus status);  // reports to started monitors on the main loop
  static NetworkStatus networkStatus();
  static void reset();  // back to Wi-Fi, forgets monitors

 private:
  explicit Reachability(std::string hostName) : hostName_(std::move(hostName)) {}
  void scheduleReport();
  std::string hostName_;
  bool notifying_ = false;
};

}  // namespace device
