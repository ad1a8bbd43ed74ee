#pragma once

#include <memory>

namespace base {

// Seconds since 1970 as a double; the run loop reads time only through a clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

// Wall-clock time.
class RealClock final : public Clock {
 public:
  double now() const override;
};

// Time that moves only when told to; the run loop steps it in tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 1700000000.0) : now_(start) {}
  double now() const override { return now_; }
  void set(double t) { now_ = t; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

}  // namespace base
