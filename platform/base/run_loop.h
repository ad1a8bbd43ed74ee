#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/clock.h"

namespace base {

using Task = std::function<void()>;
using TaskId = std::uint64_t;

// Something that can block the loop while it waits for file descriptors (the
// HTTP transport). The loop hands it the longest time it may wait.
class IoWaiter {
 public:
  virtual ~IoWaiter() = default;
  // True while the waiter has work in flight.
  virtual bool busy() const = 0;
  // Waits at most `seconds` for activity and processes it (may post tasks).
  virtual void wait(double seconds) = 0;
};

// The main thread's run loop: posted tasks, delayed tasks and timers, in due
// order. Tasks due at the same moment run in the order they were posted.
class RunLoop {
 public:
  // The process's main loop. Starts on the real clock.
  static RunLoop& main();

  // Replaces the main loop's clock and drops every pending task. Tests call this
  // with a ManualClock in their set-up.
  static void resetMain(std::shared_ptr<Clock> clock);
  // Shortcut for tests: a fresh manual clock; answers it.
  static std::shared_ptr<ManualClock> resetMainWithManualClock(double start = 1700000000.0);

  double now() const { return clock_->now(); }
  const std::shared_ptr<Clock>& clock() const { return clock_; }
  bool usesManualClock() const;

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
  void fastForwardBy(double seconds);
  // Moves the clock without running anything.
  void advanceClock(double seconds);

  // --- real clock ---
  // Runs until quit() is called.
  void run();
  // Runs for a stretch of (real) time, then returns.
  void runFor(double seconds);
  // Runs until the predicate is true or the time is up; answers the predicate.
  bool runUntil(const std::function<bool()>& done, double maxSeconds);
  void quit() { quit_ = true; }

  void setIoWaiter(IoWaiter* waiter) { ioWaiter_ = waiter; }
  IoWaiter* ioWaiter() const { return ioWaiter_; }

 private:
  explicit RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
  // Runs the first task due at or before `until`; answers false when there is none.
  bool runOneDue(double until);
  void waitForWork(double maxSeconds);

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
  IoWaiter* ioWaiter_ = nullptr;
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
  // Time the next firing is due, or -1.
  double fireDate() const { return state_ && state_->valid ? state_->due : -1.0; }

 private:
  struct State {
    double interval = 0;
    bool repeats = false;
    bool valid = false;
    double due = 0;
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
