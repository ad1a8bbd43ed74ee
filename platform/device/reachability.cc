/*
 * Keeps one process-wide network status and a weak list of started monitors. A status change posts
 * one report per monitor; each report calls the matching block, then posts the changed
 * notification with the monitor as its object. fromNotification maps that object back to a live,
 * started monitor.
 */
#include "platform/device/reachability.h"

#include <algorithm>
#include <vector>

#include "platform/base/run_loop.h"

namespace device {

namespace {

struct Network {
  NetworkStatus status = NetworkStatus::ReachableViaWiFi;
  std::vector<std::weak_ptr<Reachability>> monitors;  // started ones
};

Network& network() {
  static Network n;
  return n;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostname(const std::string& hostName) {
  return std::shared_ptr<Reachability>(new Reachability(hostName));
}

// At destruction this monitor's weak entry has already expired, so it is removed through the !p
// branch, along with any other expired entries.
Reachability::~Reachability() {
  std::erase_if(network().monitors, [this](const std::weak_ptr<Reachability>& w) {
    auto p = w.lock();
    return !p || p.get() == this;
  });
}

// Starting twice does nothing more. The first start posts a report even though the status has not
// changed.
bool Reachability::startNotifier() {
  if (notifying_) return true;
  notifying_ = true;
  network().monitors.push_back(weak_from_this());
  scheduleReport();
  return true;
}

void Reachability::stopNotifier() {
  notifying_ = false;
  std::erase_if(network().monitors, [this](const std::weak_ptr<Reachability>& w) {
    auto p = w.lock();
    return !p || p.get() == this;
  });
}

NetworkStatus Reachability::currentReachabilityStatus() const { return network().status; }

void Reachability::scheduleReport() {
  std::weak_ptr<Reachability> weak = weak_from_this();
  base::post([weak] {
    auto self = weak.lock();
    if (!self || !self->notifying_) return;
    // The block is chosen when the task runs, not when it was posted. It is copied before the
    // call, so the block may reassign itself safely.
    auto& callback = self->isReachable() ? self->reachableBlock : self->unreachableBlock;
    if (callback) {
      auto copy = callback;
      copy(*self);
    }
    base::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, self.get());
  });
}

std::shared_ptr<Reachability> Reachability::fromNotification(const base::Notification& note) {
  // A monitor that has been stopped or destroyed is no longer in the list, so its notification
  // gives null.
  if (note.name != kReachabilityChangedNotification) return nullptr;
  for (const auto& w : network().monitors)
    if (auto p = w.lock(); p && p.get() == note.object) return p;
  return nullptr;
}

void Reachability::setNetworkStatus(NetworkStatus status) {
  auto& n = network();
  // Setting the same status again returns early and sends no reports.
  if (n.status == status) return;
  n.status = status;
  std::vector<std::weak_ptr<Reachability>> monitors = n.monitors;
  for (const auto& w : monitors)
    if (auto p = w.lock()) p->scheduleReport();
}

NetworkStatus Reachability::networkStatus() { return network().status; }

void Reachability::reset() { network() = Network{}; }

}  // namespace device
