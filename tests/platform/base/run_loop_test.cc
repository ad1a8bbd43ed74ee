/*
 * Exercises the main run loop on a manual clock. runUntilIdle runs only the tasks that are already
 * due, fastForwardBy moves time forward to each due time in turn and runs what falls due, and
 * advanceClock moves time without running anything. Timers and DelayedCalls are cancelled when
 * they are destroyed. Delays are measured on a monotonic clock that ignores changes to the wall
 * time. Registered IoWaiters are polled through the loop's ioWaiter(). A second fixture puts the
 * loop on the real clock, and the last test checks the log formatter.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "tests/support/test_env.h"

namespace {

using RunLoopTest = testsupport::ManualClockTest;

TEST_F(RunLoopTest, TasksRunInDueOrderAndSameDueInPostOrder) {
  std::vector<std::string> order;
  loop().postDelayed(2.0, [&] { order.push_back("b"); });
  loop().post([&] { order.push_back("a1"); });
  loop().post([&] { order.push_back("a2"); });
  loop().postDelayed(1.0, [&] { order.push_back("c"); });
  loop().runUntilIdle();
  // Undelayed posts run in the order they were posted, and neither delayed task is due yet.
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2"}));
  loop().fastForwardBy(2.0);
  // c, due at 1 s, runs before b, due at 2 s, even though b was posted first.
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "c", "b"}));
}

TEST_F(RunLoopTest, FastForwardStepsExactlyToEachDueTime) {
  const double start = loop().now();
  std::vector<double> seen;
  std::function<void()> again = [&] {
    seen.push_back(loop().now() - start);
    // The task reposts itself until it has run three times. Runs at 2 s and 4 s fall inside the
    // 5-second window; the third is due at 6 s, so it needs one more second.
    if (seen.size() < 3) loop().postDelayed(2.0, again);
  };
  loop().postDelayed(2.0, again);
  loop().fastForwardBy(5.0);
  EXPECT_EQ(seen, (std::vector<double>{2.0, 4.0}));
  EXPECT_DOUBLE_EQ(loop().now() - start, 5.0);
  loop().fastForwardBy(1.0);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(RunLoopTest, AdvanceClockRunsNothing) {
  int runs = 0;
  loop().postDelayed(1.0, [&] { ++runs; });
  // The task is already overdue, but it runs only when runUntilIdle next finds it due.
  loop().advanceClock(5.0);
  EXPECT_EQ(runs, 0);
  loop().runUntilIdle();
  EXPECT_EQ(runs, 1);
}

TEST_F(RunLoopTest, DestroyingTimerOwnerCancels) {
  int fired = 0;
  {
    // A repeating 10-second timer fires at 10 s and 20 s within 25 s. Destroying it at the end of
    // the scope also removes its pending task.
    base::Timer t(10.0, true, [&] { ++fired; });
    loop().fastForwardBy(25.0);
    EXPECT_EQ(fired, 2);
  }
  loop().fastForwardBy(100.0);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(RunLoopTest, TimerMayDestroyItselfWhileFiring) {
  auto timer = std::make_unique<base::Timer>();
  int fired = 0;
  timer->start(1.0, true, [&] {
    ++fired;
    // The callback destroys the timer that is firing it, so the repeating timer never fires again.
    timer.reset();
  });
  loop().fastForwardBy(5.0);
  EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, RestartingTimerReplacesSchedule) {
  int fired = 0;
  base::Timer t;
  t.start(10.0, false, [&] { ++fired; });
  loop().fastForwardBy(6.0);
  // Restarting at 6 s replaces the first schedule, so the only firing is due at 16 s. After that
  // the one-shot timer is no longer valid.
  t.start(10.0, false, [&] { ++fired; });
  loop().fastForwardBy(6.0);
  EXPECT_EQ(fired, 0);
  loop().fastForwardBy(4.0);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t.isValid());
}

TEST_F(RunLoopTest, DelayedCallsCancelWithOwner) {
  int ran = 0;
  {
    base::DelayedCalls calls;
    calls.after(1.0, [&] { ++ran; });
    calls.after(3.0, [&] { ++ran; });
    loop().fastForwardBy(2.0);
    // At 2 s the 1-second call has run. Destroying calls drops the 3-second one, so ran stays 1.
    EXPECT_EQ(calls.pending(), 1u);
  }
  loop().fastForwardBy(5.0);
  EXPECT_EQ(ran, 1);
}

TEST_F(RunLoopTest, DelaysRunOnTheMonotonicClockWhateverTheWallClockDoes) {
  const double wallStart = loop().now();
  std::vector<std::string> ran;
  loop().postDelayed(10.0, [&] { ran.push_back("retry"); });
  base::Timer timer(4.0, false, [&] { ran.push_back("timer"); });
  // The system time jumps a day ahead: nothing is due yet.
  clock_->setWallTime(wallStart + 86400.0);
  loop().runUntilIdle();
  EXPECT_TRUE(ran.empty());
  // fireDate is the current wall time plus the 4 s still left on the monotonic clock.
  EXPECT_DOUBLE_EQ(timer.fireDate(), wallStart + 86400.0 + 4.0);
  // ...and then an hour back: the tasks still run after their own delays.
  clock_->setWallTime(wallStart - 3600.0);
  loop().fastForwardBy(3.9);
  EXPECT_TRUE(ran.empty());
  loop().fastForwardBy(0.1);
  // The timer fires 4 monotonic seconds after it started, whatever the wall time has done, and the
  // retry fires after its 10.
  EXPECT_EQ(ran, (std::vector<std::string>{"timer"}));
  loop().fastForwardBy(6.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"timer", "retry"}));
  // Dates and time stamps read the (changed) wall clock.
  EXPECT_DOUBLE_EQ(base::now(), wallStart - 3600.0 + 10.0);
}

TEST_F(RunLoopTest, OnlyAClockThatCanBeSteppedIsAdvanced) {
  EXPECT_FALSE(base::RealClock().canStep());
  EXPECT_THROW(base::RealClock().stepTo(1e12), std::logic_error);
  // With a RealClock, advanceClock throws. resetMainWithManualClock switches the same loop object
  // to a manual clock, so the earlier reference sees the change.
  base::RunLoop::resetMain(std::make_shared<base::RealClock>());
  auto& loop = base::RunLoop::main();
  EXPECT_FALSE(loop.usesManualClock());
  EXPECT_THROW(loop.advanceClock(5.0), std::logic_error);
  auto manual = base::RunLoop::resetMainWithManualClock();
  EXPECT_TRUE(loop.usesManualClock());
  loop.advanceClock(5.0);
  EXPECT_DOUBLE_EQ(manual->now(), 1700000005.0);
}

// A waiter that counts how often the loop lets it wait.
class CountingWaiter : public base::IoWaiter {
 public:
  bool busy() const override { return busy_; }
  // Counts each poll and runs onWait, so a test can change registrations in the middle of a poll.
  void wait(double /*seconds*/) override {
    ++polls;
    if (onWait) onWait();
  }
  bool busy_ = true;
  int polls = 0;
  std::function<void()> onWait;
};

TEST_F(RunLoopTest, EveryRegisteredBusyWaiterIsPolled) {
  CountingWaiter first, second, idle;
  idle.busy_ = false;
  // With no waiters registered, ioWaiter() is null. Otherwise its wait() polls each registered
  // busy waiter and skips the idle ones.
  EXPECT_EQ(loop().ioWaiter(), nullptr);
  for (auto* w : {&first, &second, &idle}) loop().addIoWaiter(w);
  loop().addIoWaiter(&first);  // registering twice changes nothing
  EXPECT_EQ(loop().ioWaiterCount(), 3u);
  ASSERT_NE(loop().ioWaiter(), nullptr);
  EXPECT_TRUE(loop().ioWaiter()->busy());
  loop().ioWaiter()->wait(0.0);
  EXPECT_EQ(first.polls, 1);
  EXPECT_EQ(second.polls, 1);
  EXPECT_EQ(idle.polls, 0);
  // An unregistered waiter is not polled any more; neither is one unregistered by another
  // waiter while the loop is polling.
  loop().removeIoWaiter(&first);
  second.onWait = [&] { loop().removeIoWaiter(&idle); };
  idle.busy_ = true;
  // idle is made busy here, but second, which comes before it, unregisters it during the same
  // poll, so idle is never polled.
  loop().ioWaiter()->wait(0.0);
  EXPECT_EQ(first.polls, 1);
  EXPECT_EQ(second.polls, 2);
  EXPECT_EQ(idle.polls, 0);
  EXPECT_FALSE(loop().hasIoWaiter(&idle));
  {
    CountingWaiter gone;
    loop().addIoWaiter(&gone);
    EXPECT_TRUE(loop().hasIoWaiter(&gone));
  }
  EXPECT_EQ(loop().ioWaiterCount(), 1u);  // a destroyed waiter unregisters itself
  loop().removeIoWaiter(&second);
  // With the last waiter removed, ioWaiter() is null again.
  EXPECT_EQ(loop().ioWaiter(), nullptr);
}

// The environment with the main loop on the real clock.
class RealLoopTest : public ::testing::Test {
 protected:
  // LoopClock::Real puts the main loop on the real clock, which cannot be stepped.
  testsupport::TestEnvironment env_{testsupport::TestEnvironment::LoopClock::Real};
};

TEST_F(RealLoopTest, TheRealLoopPollsTwoTransportsWhileItRuns) {
  auto& loop = base::RunLoop::main();
  ASSERT_FALSE(loop.usesManualClock());
  CountingWaiter first, second;
  loop.addIoWaiter(&first);
  loop.addIoWaiter(&second);
  // runUntil waits in real time, up to 30 seconds, for both waiters to be polled three times, and
  // reports whether that happened.
  EXPECT_TRUE(loop.runUntil([&] { return first.polls >= 3 && second.polls >= 3; }, 30.0));
  loop.removeIoWaiter(&first);
  loop.removeIoWaiter(&second);
}

// %@, %d and %ld each take the next argument, %% gives a literal percent sign, and a directive
// with no argument left becomes "(null)".
TEST(LogFormat, DirectivesTakeArgumentsInOrder) {
  EXPECT_EQ(base::format(" OPENAPP_URL - JSON: %@", {"{}"}), " OPENAPP_URL - JSON: {}");
  EXPECT_EQ(base::format("%d of %ld is 100%%", {"3", "7"}), "3 of 7 is 100%");
  EXPECT_EQ(base::format("-------idNum-------- : %d", {}), "-------idNum-------- : (null)");
  base::LogCapture capture;
  base::logf("wifiName:%@", std::string("home"));
  EXPECT_TRUE(capture.contains("wifiName:home"));
}

}  // namespace
