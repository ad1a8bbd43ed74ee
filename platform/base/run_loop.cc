/*
 * Runs deferred tasks in order of their due time on the loop's monotonic clock, which either
 * follows the system or is stepped by hand for tests. Pending tasks sit in a map keyed by due time
 * and id, with an index from id to key so that cancel finds them. A task is removed from both
 * before it runs, so it may post or cancel freely. When nothing is due, the loop lets busy I/O
 * waiters wait or sleeps in short slices. Timer and DelayedCalls post onto the main loop and reach
 * their own state only through weak pointers, so a task that outlives its owner does nothing.
 */
#include "platform/base/run_loop.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace base {

double RealClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double RealClock::monotonic() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// fastForwardBy and advanceClock ask canStep first; only a direct call reaches this.
void Clock::stepTo(double /*monotonicTime*/) {
  throw std::logic_error("this clock moves by itself and cannot be stepped");
}

void ManualClock::stepTo(double monotonicTime) {
  // Monotonic time only moves forward: stepping to an earlier time is ignored.
  if (monotonicTime > monotonic_) monotonic_ = monotonicTime;
}

// Moving the wall time forward steps the monotonic reading by the same amount, so tasks come due
// as they would have. Moving it back changes only the wall time. Example: with the wall at 100 and
// monotonic at 40 after a wall change, set(130) steps monotonic to 70.
void ManualClock::set(double t) {
  const double wall = now();
  if (t >= wall) {
    // Keep the readings exactly in step while the wall clock was never changed.
    stepTo(wallOffset_ == 0.0 ? t : monotonic_ + (t - wall));
  } else {
    setWallTime(t);
  }
}

IoWaiter::~IoWaiter() {
  if (registeredWith_) registeredWith_->removeIoWaiter(this);
}

namespace {
RunLoop*& mainSlot() {
  static RunLoop* loop = nullptr;
  return loop;
}
}  // namespace

RunLoop& RunLoop::main() {
  RunLoop*& slot = mainSlot();
  if (!slot) slot = new RunLoop(std::make_shared<RealClock>());
  return *slot;
}

// Swaps the clock of the one main loop and drops its pending tasks, so tests start from an empty
// loop.
void RunLoop::resetMain(std::shared_ptr<Clock> clock) {
  RunLoop& loop = main();
  // Pending tasks may own objects whose destructors cancel other tasks; move
  // them out first so the maps are consistent while they are destroyed.
  auto old = std::move(loop.tasks_);
  loop.tasks_.clear();
  loop.index_.clear();
  old.clear();
  // Destructors run by old.clear() may have posted new tasks; clearing again leaves the loop
  // empty.
  loop.tasks_.clear();
  loop.index_.clear();
  loop.clock_ = std::move(clock);
  loop.quit_ = false;
}

std::shared_ptr<ManualClock> RunLoop::resetMainWithManualClock(double start) {
  auto clock = std::make_shared<ManualClock>(start);
  resetMain(clock);
  return clock;
}

TaskId RunLoop::postDelayed(double delaySeconds, Task task) {
  const TaskId id = nextId_++;
  // A NaN delay counts as none.
  const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
  // Example: with monotonic time at 10 and a delay of 2.5, the task is due at 12.5. A negative
  // delay becomes 0.
  const Key key{monotonicNow() + delay, id};
  tasks_.emplace(key, std::move(task));
  index_.emplace(id, key);
  return id;
}

void RunLoop::cancel(TaskId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  // extract takes the node out without destroying it.
  auto node = tasks_.extract(it->second);
  index_.erase(it);
  // `node` (and the task's captures) is destroyed here, after the maps are consistent.
}

bool RunLoop::isPending(TaskId id) const { return index_.count(id) != 0; }

double RunLoop::timeToNextTask() const {
  // -1 means no task is pending; an overdue task gives 0.
  if (tasks_.empty()) return -1.0;
  return std::max(0.0, tasks_.begin()->first.due - monotonicNow());
}

bool RunLoop::runOneDue(double until) {
  if (tasks_.empty()) return false;
  auto it = tasks_.begin();
  if (it->first.due > until) return false;
  // Both maps drop the task before it runs, so the task's own cancel is a no-op and its posts land
  // in a consistent map.
  index_.erase(it->first.seq);
  Task task = std::move(it->second);
  tasks_.erase(it);
  task();
  return true;
}

// A task posted with no delay while this runs comes due at once, so this call runs it too.
void RunLoop::runUntilIdle() {
  while (runOneDue(monotonicNow())) {
  }
}

// Example with a clock that steps: at time 0, with tasks due at 1 and 5, fastForwardBy(3) runs the
// task at 1, ends with the clock at 3 and leaves the task at 5 pending. A real clock waits
// instead.
void RunLoop::fastForwardBy(double seconds) {
  const bool steps = clock_->canStep();
  const double end = monotonicNow() + seconds;
  for (;;) {
    runUntilIdle();
    if (tasks_.empty() || tasks_.begin()->first.due > end) break;
    if (steps) {
      clock_->stepTo(tasks_.begin()->first.due);
    } else {
      waitForWork(tasks_.begin()->first.due - monotonicNow());
    }
  }
  if (steps) clock_->stepTo(end);
}

void RunLoop::advanceClock(double seconds) {
  if (!clock_->canStep()) {
    throw std::logic_error("advanceClock needs a clock that can be stepped; the loop's clock moves by itself");
  }
  clock_->stepTo(monotonicNow() + seconds);
}

// --- I/O waiters ---

void RunLoop::addIoWaiter(IoWaiter* waiter) {
  // The loop's own combined waiter, which ioWaiter() hands out, is never put into its own list.
  if (!waiter || waiter == &allWaiters_) return;
  if (waiter->registeredWith_ == this) return;
  // A waiter belongs to at most one loop; registering it here takes it from the other.
  if (waiter->registeredWith_) waiter->registeredWith_->removeIoWaiter(waiter);
  waiters_.push_back(waiter);
  waiter->registeredWith_ = this;
}

void RunLoop::removeIoWaiter(IoWaiter* waiter) {
  auto it = std::find(waiters_.begin(), waiters_.end(), waiter);
  if (it == waiters_.end()) return;
  waiters_.erase(it);
  waiter->registeredWith_ = nullptr;
}

bool RunLoop::hasIoWaiter(const IoWaiter* waiter) const {
  return std::find(waiters_.begin(), waiters_.end(), waiter) != waiters_.end();
}

bool RunLoop::ioBusy() const {
  return std::any_of(waiters_.begin(), waiters_.end(), [](const IoWaiter* w) { return w->busy(); });
}

IoWaiter* RunLoop::ioWaiter() { return waiters_.empty() ? nullptr : &allWaiters_; }

void RunLoop::waitForWork(double maxSeconds) {
  maxSeconds = std::max(0.0, maxSeconds);
  std::vector<IoWaiter*> busy;
  for (IoWaiter* w : waiters_)
    if (w->busy()) busy.push_back(w);
  if (busy.empty()) {
    if (maxSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(maxSeconds, 0.05)));
    return;
  }
  // One busy waiter may block for the whole time; several take turns in short slices so
  // that none of them is starved.
  const double slice = busy.size() == 1 ? maxSeconds : std::min(maxSeconds, 0.005);
  for (IoWaiter* w : busy) {
    // A waiter may go away (and unregister) while another one processes its activity.
    if (hasIoWaiter(w)) w->wait(slice);
  }
}

void RunLoop::run() {
  quit_ = false;
  // Each wait lasts at most 50 ms, so a quit set from a waiter or another path is seen soon. quit_
  // is cleared on return so the next run starts afresh.
  while (!quit_) {
    runUntilIdle();
    if (quit_) break;
    const double next = timeToNextTask();
    waitForWork(next < 0 ? 0.05 : std::min(next, 0.05));
  }
  quit_ = false;
}

void RunLoop::runFor(double seconds) {
  runUntil([] { return false; }, seconds);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double maxSeconds) {
  // Virtual time moves from one due task to the next until done() holds or maxSeconds of virtual
  // time pass.
  if (usesManualClock()) {
    // Step virtual time in small slices so the predicate is seen as soon as it holds.
    const double end = monotonicNow() + maxSeconds;
    runUntilIdle();
    while (!done() && monotonicNow() < end) {
      const double next = timeToNextTask();
      if (next < 0) {
        // With nothing left to run, the clock jumps to the end.
        advanceClock(end - monotonicNow());
        break;
      }
      fastForwardBy(std::min(next, end - monotonicNow()));
    }
    return done();
  }
  using namespace std::chrono;
  const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(maxSeconds));
  quit_ = false;
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    if (quit_) break;
    const double left = duration<double>(end - steady_clock::now()).count();
    if (left <= 0) break;
    const double next = timeToNextTask();
    waitForWork(std::min(left, next < 0 ? 0.05 : std::min(next, 0.05)));
  }
  quit_ = false;
  return done();
}

// --- Timer ---

void Timer::schedule(const std::shared_ptr<State>& s) {
  std::weak_ptr<State> weak = s;
  s->due = RunLoop::main().monotonicNow() + s->interval;
  // A repeating timer posts its next run before firing, so a callback that invalidates the timer
  // cancels that run. Each repeat comes one interval after the previous firing ran.
  s->pending = RunLoop::main().postDelayed(s->interval, [weak] {
    auto st = weak.lock();
    if (!st || !st->valid) return;
    st->pending = 0;
    if (st->repeats) {
      schedule(st);
    } else {
      st->valid = false;
    }
    // Keep the state alive while firing: the callback may destroy the Timer.
    Task fire = st->fire;
    fire();
  });
}

void Timer::start(double interval, bool repeats, Task fire) {
  invalidate();
  state_ = std::make_shared<State>();
  // A repeating timer of 0 s would spin; the platform rounds such intervals up.
  state_->interval = repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0);
  state_->repeats = repeats;
  state_->valid = true;
  state_->fire = std::move(fire);
  schedule(state_);
}

void Timer::invalidate() {
  if (!state_) return;
  state_->valid = false;
  if (state_->pending) RunLoop::main().cancel(state_->pending);
  state_->pending = 0;
  state_.reset();
}

double Timer::fireDate() const {
  if (!state_ || !state_->valid) return -1.0;
  const RunLoop& loop = RunLoop::main();
  // Converts the monotonic due time into wall time by adding the time still left to the current
  // wall reading.
  return loop.now() + (state_->due - loop.monotonicNow());
}

// --- DelayedCalls ---

void DelayedCalls::after(double seconds, Task task) {
  // The id is shared so that the task, posted before its id is known, can remove its own entry.
  // Once ids_ is gone, the task does nothing.
  std::weak_ptr<std::map<TaskId, bool>> weak = ids_;
  auto id = std::make_shared<TaskId>(0);
  *id = RunLoop::main().postDelayed(seconds, [weak, id, task = std::move(task)] {
    auto ids = weak.lock();
    if (!ids) return;
    ids->erase(*id);
    task();
  });
  (*ids_)[*id] = true;
}

void DelayedCalls::cancelAll() {
  if (!ids_) return;
  // The ids are moved out first, so tasks destroyed by cancel find an empty map.
  auto ids = std::move(*ids_);
  ids_->clear();
  for (auto& [id, _] : ids) RunLoop::main().cancel(id);
}

std::size_t DelayedCalls::pending() const { return ids_->size(); }

}  // namespace base
