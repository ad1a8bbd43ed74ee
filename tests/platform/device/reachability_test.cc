/*
 * Tests the simulated network reachability monitor. A static status setter stands in for the
 * network, and each monitor whose notifier is started reports changes on the main loop through its
 * reachable and unreachable callbacks and a kReachabilityChangedNotification that carries the
 * monitor itself. Reachability::fromNotification turns such a notification back into the monitor
 * while it still exists. Observers capture test locals by reference, so the fixture clears the
 * notification center after each test along with the shared status.
 */
#include <string>
#include <vector>

#include "platform/base/notification_center.h"
#include "platform/device/reachability.h"
#include "tests/support/test_env.h"

namespace {

using device::NetworkStatus;
using device::Reachability;

class ReachabilityTest : public testsupport::ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    Reachability::reset();
  }
  void TearDown() override {
    base::NotificationCenter::defaultCenter().reset();
    Reachability::reset();
    ManualClockTest::TearDown();
  }
};

TEST_F(ReachabilityTest, StatusChangesReachCallbacksAndTheNotificationOnTheLoop) {
  auto monitor = Reachability::reachabilityWithHostname("www.apple.com");
  std::vector<std::string> events;
  monitor->reachableBlock = [&](Reachability&) { events.push_back("reachable"); };
  monitor->unreachableBlock = [&](Reachability&) { events.push_back("unreachable"); };
  std::vector<NetworkStatus> seen;
  base::NotificationCenter::defaultCenter().addObserver(this, device::kReachabilityChangedNotification,
                                                        [&](const base::Notification& note) {
                                                          auto from = Reachability::fromNotification(note);
                                                          // The notification's object maps back to the very
                                                          // monitor that was started.
                                                          ASSERT_EQ(from, monitor);
                                                          seen.push_back(from->currentReachabilityStatus());
                                                        });
  // Nothing is reported before the notifier starts.
  Reachability::setNetworkStatus(NetworkStatus::ReachableViaWWAN);
  loop().runUntilIdle();
  EXPECT_TRUE(events.empty());

  monitor->startNotifier();
  EXPECT_TRUE(events.empty());  // reports come later, on the main loop
  // Starting reports the status already set, WWAN, as the first change on the next turn.
  loop().runUntilIdle();
  Reachability::setNetworkStatus(NetworkStatus::NotReachable);
  loop().runUntilIdle();
  Reachability::setNetworkStatus(NetworkStatus::ReachableViaWiFi);
  loop().runUntilIdle();
  // WWAN and WiFi both reach the reachable callback.
  EXPECT_EQ(events, (std::vector<std::string>{"reachable", "unreachable", "reachable"}));
  EXPECT_EQ(seen, (std::vector<NetworkStatus>{NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable,
                                              NetworkStatus::ReachableViaWiFi}));
}

TEST_F(ReachabilityTest, StoppedOrDestroyedMonitorsReportNothing) {
  int reports = 0;
  base::NotificationCenter::defaultCenter().addObserver(this, device::kReachabilityChangedNotification,
                                                        [&](const base::Notification&) { ++reports; });
  auto stopped = Reachability::reachabilityWithHostname("a");
  auto destroyed = Reachability::reachabilityWithHostname("b");
  stopped->startNotifier();
  destroyed->startNotifier();
  stopped->stopNotifier();
  // Only the address is kept, to ask fromNotification about a monitor that no longer exists.
  const void* gone = destroyed.get();
  destroyed.reset();
  Reachability::setNetworkStatus(NetworkStatus::NotReachable);
  loop().runUntilIdle();
  // Neither the stopped monitor nor the destroyed one posts when the status changes.
  EXPECT_EQ(reports, 0);
  // A notification naming a destroyed monitor maps to null.
  EXPECT_EQ(Reachability::fromNotification({device::kReachabilityChangedNotification, gone, nullptr}), nullptr);
}

}  // namespace
