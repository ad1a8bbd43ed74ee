#include "core/retry_counter.h"

#include "core/bind.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// A screen-like holder whose request always fails one second after it is sent, unless told to
// succeed; it records when each attempt went out.
class FlakySender : public std::enable_shared_from_this<FlakySender> {
 public:
  void send() {
    attempts.push_back(base::now());
    std::weak_ptr<FlakySender> weak = weak_from_this();
    base::postDelayed(1.0, [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (self->succeedNext) {
        self->succeedNext = false;
        self->retry.succeeded();
        return;
      }
      self->retry.failed(
          [weak] {
            if (auto s = weak.lock()) s->send();
          },
          [weak] {
            if (auto s = weak.lock()) ++s->timeOuts;
          });
    });
  }
  RetryCounter retry;
  std::vector<double> attempts;
  int timeOuts = 0;
  bool succeedNext = false;
};

class RetryCounterTest : public testsupport::ManualClockTest {};

TEST_F(RetryCounterTest, SevenAttemptsTwoSecondsAfterEachFailureThenOneTimeOut) {
  auto s = std::make_shared<FlakySender>();
  const double t0 = base::now();
  s->send();
  loop().fastForwardBy(100.0);
  ASSERT_EQ(s->attempts.size(), 7u);
  for (std::size_t i = 0; i < s->attempts.size(); ++i) EXPECT_DOUBLE_EQ(s->attempts[i] - t0, 3.0 * i) << i;
  EXPECT_EQ(s->timeOuts, 1);
  EXPECT_EQ(s->retry.count(), 0);
  EXPECT_FALSE(s->retry.retryPending());
}

TEST_F(RetryCounterTest, ASuccessInBetweenStartsTheCountAfresh) {
  auto s = std::make_shared<FlakySender>();
  s->send();
  loop().fastForwardBy(12.0);  // four failures seen, the fifth attempt is out
  EXPECT_EQ(s->retry.count(), 4);
  s->succeedNext = true;
  loop().fastForwardBy(1.0);
  EXPECT_EQ(s->retry.count(), 0);
  EXPECT_EQ(s->attempts.size(), 5u);
  s->send();  // the screen asks again later: seven more attempts before its time-out
  loop().fastForwardBy(100.0);
  EXPECT_EQ(s->attempts.size(), 12u);
  EXPECT_EQ(s->timeOuts, 1);
}

TEST_F(RetryCounterTest, DestroyingTheOwnerCancelsThePendingRetry) {
  auto s = std::make_shared<FlakySender>();
  s->send();
  loop().fastForwardBy(1.0);  // first failure: retry pending for 2.0 s
  ASSERT_TRUE(s->retry.retryPending());
  bool ran = false;
  {
    RetryCounter local;
    local.failed([&ran] { ran = true; });
  }
  std::weak_ptr<FlakySender> weak = s;
  s.reset();
  EXPECT_TRUE(weak.expired());
  loop().fastForwardBy(10.0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST(BindTest, WeakHandlersLetTheObjectGoAndStrongOnesKeepIt) {
  struct Counter {
    void add(int n) { total += n; }
    int total = 0;
  };
  auto counter = std::make_shared<Counter>();
  auto weakAdd = bindWeak(counter, &Counter::add);
  auto weakLambda = bindWeak(counter, [](Counter& c, int n) { c.total += 10 * n; });
  auto strongAdd = bindStrong(counter, &Counter::add);
  weakAdd(1);
  weakLambda(2);
  strongAdd(100);
  EXPECT_EQ(counter->total, 121);

  std::weak_ptr<Counter> watch = counter;
  counter.reset();
  ASSERT_FALSE(watch.expired());  // the strong handler holds it
  strongAdd(1000);
  EXPECT_EQ(watch.lock()->total, 1121);
  {
    auto drop = std::move(strongAdd);
  }
  EXPECT_TRUE(watch.expired());
  weakAdd(1);  // nothing to call: no crash, no effect
  weakLambda(1);
}

}  // namespace
