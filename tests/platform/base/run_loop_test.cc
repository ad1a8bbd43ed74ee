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
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2"}));
  loop().fastForwardBy(2.0);
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "c", "b"}));
}

TEST_F(RunLoopTest, FastForwardStepsExactlyToEachDueTime) {
  const double start = loop().now();
  std::vector<double> seen;
  std::function<void()> again = [&] {
    seen.push_back(loop().now() - start);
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
  loop().advanceClock(5.0);
  EXPECT_EQ(runs, 0);
  loop().runUntilIdle();
  EXPECT_EQ(runs, 1);
}

TEST_F(RunLoopTest, DestroyingTimerOwnerCancels) {
  int fired = 0;
  {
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
    EXPECT_EQ(calls.pending(), 1u);
  }
  loop().fastForwardBy(5.0);
  EXPECT_EQ(ran, 1);
}

TEST(LogFormat, DirectivesTakeArgumentsInOrder) {
  EXPECT_EQ(base::format(" OPENAPP_URL - JSON: %@", {"{}"}), " OPENAPP_URL - JSON: {}");
  EXPECT_EQ(base::format("%d of %ld is 100%%", {"3", "7"}), "3 of 7 is 100%");
  EXPECT_EQ(base::format("-------idNum-------- : %d", {}), "-------idNum-------- : (null)");
  base::LogCapture capture;
  base::logf("wifiName:%@", std::string("home"));
  EXPECT_TRUE(capture.contains("wifiName:home"));
}

}  // namespace
