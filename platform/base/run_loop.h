#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/clock.h"

namespace base {

using Task = std::function<void()>;
using TaskId = std::uint64_t;

class RunLoop;

// Something that can block the loop while it waits for file descriptors (the
// HTTP transport). A waiter registers with the loop (RunLoop::addIoWaiter) and
// unregisters when it is done; destroying a waiter unregisters it. When nothing
// is ready the loop lets every busy waiter wait, handing it the longest time it
// may block.
class IoWaiter {
 public:
  IoWaiter() = default;
  IoWaiter(const IoWaiter&) = delete;
  IoWaiter& operator=(const IoWaiter&) = delete;
  virtual ~IoWaiter();
  // True while the waiter has work in flight.
  virtual bool busy() const = 0;
  // Waits at most `seconds` for activity and processes it (may post tasks).
  virtual void wait(double seconds) = 0;

 private:
  friend class RunLoop;
  RunLoop* registeredWith_ = nullptr;
};

// The main thread's run loop: posted tasks, delayed tasks and timers, in due
// order. Tasks due at the same moment run in the order they were posted.
// Delays are measured on the clock's monotonic reading, so a change of the
// system time moves no pending task; now() is the wall clock for dates and
// time stamps.
class RunLoop {
 public:
  // The process's main loop. Starts on the real clock.
  static RunLoop& main();

  // Replaces the main loop's clock and drops every pending task (registered
  // waiters stay registered). Tests call this with a ManualClock in their set-up.
  static void resetMain(std::shared_ptr<Clock> clock);
  // Shortcut for tests: a fresh manual clock; answers it.
  static std::shared_ptr<ManualClock> resetMainWithManualClock(double start = 1700000000.0);

  // Wall-clock time (seconds since 1970): for dates and time stamps.
  double now() const { return clock_->now(); }
  // The monotonic reading that delays and timers are measured on.
  double monotonicNow() const { return clock_->monotonic(); }
  const std::shared_ptr<Clock>& clock() const { return clock_; }
  // Whether the clock is virtual time that the loop steps (Clock::canStep).
  bool usesManualClock() const { return clock_->canStep(); }

  TaskId post(Task task) { return postDelayed(0.0, std::move(task)); }
  TaskId postDelayed(double delaySeconds, Task task);
  // Cancels a task that has not run yet; unknown ids are ignored.
  void cancel(TaskId id);
  bool isPending(TaskId id) const;
  std::size_t pendingCount() const { return tasks_.size(); }
  // Seconds until the next task is due (0 when one is ready), or -1 when none.
  double timeToNextTask() const;

  // --- manual clock (tests) ---
  // Runs every task that is ready now, including ones those tasks post for now.
  void runUntilIdle();
  // Runs ready tasks, steps the clock to the next due task, again and again, up to now + d.
  // On a clock that cannot be stepped it waits for the tasks in real time.
  void fastForwardBy(double seconds);
  // Moves the clock without running anything. Throws std::logic_error when the
  // clock cannot be stepped (the real clock).
  void advanceClock(double seconds);

  // --- real clock ---
  // Runs until quit() is called.
  void run();
  // Runs for a stretch of (real) time, then returns.
  void runFor(double seconds);
  // Runs until the predicate is true or the time is up; answers the predicate.
  bool runUntil(const std::function<bool()>& done, double maxSeconds);
  void quit() { quit_ = true; }

  // --- I/O waiters ---
  // Registers a waiter (again: no effect). The loop polls every registered waiter
  // that is busy. A waiter registered with another loop moves to this one.
  void addIoWaiter(IoWaiter* waiter);
  // Unregisters a waiter; unknown waiters are ignored. A waiter removed while the
  // loop is polling is not polled any more.
  void removeIoWaiter(IoWaiter* waiter);
  bool hasIoWaiter(const IoWaiter* waiter) const;
  std::size_t ioWaiterCount() const { return waiters_.size(); }
  // True while any registered waiter is busy.
  bool ioBusy() const;
  // Every registered waiter seen as one (busy while any is busy; waiting polls them
  // all), or null when none is registered.
  IoWaiter* ioWaiter();

 private:
  explicit RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), allWaiters_(*this) {}
  // Runs the first task due at or before `until` (monotonic); answers false when there is none.
  bool runOneDue(double until);
  void waitForWork(double maxSeconds);

  class AllWaiters final : public IoWaiter {
   public:
    explicit AllWaiters(RunLoop& loop) : loop_(loop) {}
    bool busy() const override { return loop_.ioBusy(); }
    void wait(double seconds) override { loop_.waitForWork(seconds); }

   private:
    RunLoop& loop_;
  };

  struct Key {
    double due;
    TaskId seq;
    bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
  };
  std::shared_ptr<Clock> clock_;
  std::map<Key, Task> tasks_;
  std::map<TaskId, Key> index_;
  TaskId nextId_ = 1;
  bool quit_ = false;
  std::vector<IoWaiter*> waiters_;
  AllWaiters allWaiters_;
};

// Convenience wrappers on the main loop.
inline TaskId post(Task t) { return RunLoop::main().post(std::move(t)); }
inline TaskId postDelayed(double d, Task t) { return RunLoop::main().postDelayed(d, std::move(t)); }
inline double now() { return RunLoop::main().now(); }

// A one-shot or repeating timer on the main loop. The object that owns the
// Timer is its target: destroying the Timer (with its owner) cancels it.
class Timer {
 public:
  Timer() = default;
  Timer(double interval, bool repeats, Task fire) { start(interval, repeats, std::move(fire)); }
  ~Timer() { invalidate(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Cancels any earlier schedule and starts afresh.
  void start(double interval, bool repeats, Task fire);
  void invalidate();
  bool isValid() const { return state_ && state_->valid; }
  double interval() const { return state_ ? state_->interval : 0.0; }
  // The wall-clock time the next firing is due as seen now, or -1.
  double fireDate() const;

 private:
  struct State {
    double interval = 0;
    bool repeats = false;
    bool valid = false;
    double due = 0;  // on the loop's monotonic reading
    TaskId pending = 0;
    Task fire;
  };
  static void schedule(const std::shared_ptr<State>& s);
  std::shared_ptr<State> state_;
};

// A set of delayed calls tied to an owner's lifetime ("perform after delay"):
// destroying the set cancels what has not run yet.
class DelayedCalls {
 public:
  DelayedCalls() = default;
  ~DelayedCalls() { cancelAll(); }
  DelayedCalls(const DelayedCalls&) = delete;
  DelayedCalls& operator=(const DelayedCalls&) = delete;

  void after(double seconds, Task task);
  void cancelAll();
  std::size_t pending() const;

 private:
  std::shared_ptr<std::map<TaskId, bool>> ids_ = std::make_shared<std::map<TaskId, bool>>();
};

}  // namespace base
