#pragma once

#include <memory>

namespace base {

// A source of time with two readings:
//   now()        the wall clock: seconds since 1970. For dates and time stamps only; it jumps
//                when the system time is changed.
//   monotonic()  seconds from an arbitrary origin on a clock that never jumps. The run loop
//                schedules delayed tasks and timers on it.
// A clock also says whether it can be stepped (virtual time): a stepped clock moves only when
// told to, and the run loop steps it instead of waiting. A clock that moves by itself refuses
// to be stepped.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual double monotonic() const = 0;

  // True when the clock moves only when stepped.
  virtual bool canStep() const { return false; }
  // Moves both readings forward so that monotonic() reads `monotonicTime` (never backward).
  // Throws std::logic_error on a clock that cannot be stepped.
  virtual void stepTo(double monotonicTime);
};

// The system's clocks: the wall clock and a steady clock.
class RealClock final : public Clock {
 public:
  double now() const override;
  double monotonic() const override;
};

// Time that moves only when told to; the run loop steps it in tests. Both readings start at
// `start` and move together; setWallTime() changes the wall clock alone, the way a change of
// the system time does.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 1700000000.0) : monotonic_(start) {}
  double now() const override { return monotonic_ + wallOffset_; }
  double monotonic() const override { return monotonic_; }
  bool canStep() const override { return true; }
  void stepTo(double monotonicTime) override;

  // Moves time forward to wall time `t`; an earlier `t` only turns the wall clock back.
  void set(double t);
  void advance(double seconds) { stepTo(monotonic_ + seconds); }
  // Sets the wall clock to `t` without moving the monotonic clock (a system time change).
  void setWallTime(double t) { wallOffset_ = t - monotonic_; }

 private:
  double monotonic_;
  double wallOffset_ = 0.0;
};

}  // namespace base
