#pragma once

#include "ui/foundation/duration.h"

namespace ui {

// The source of "now" for an engine: real time in a host, fake time in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  // The time since this clock's origin.
  virtual TimePoint now() const = 0;
  // True when time moves only when a test advances it.
  virtual bool isFake() const { return false; }
};

// Monotonic wall time, measured from the clock's construction.
class RealClock final : public Clock {
 public:
  RealClock();
  TimePoint now() const override;

 private:
  std::chrono::steady_clock::time_point origin_;
};

// Time that stands still until advanced. A TaskRunner driven by a FakeClock runs due timers
// in order as the clock moves (TaskRunner::advance).
class FakeClock final : public Clock {
 public:
  TimePoint now() const override { return now_; }
  bool isFake() const override { return true; }
  // Moves time forward without running anything; TaskRunner::advance also runs due timers.
  void setNow(TimePoint t);

 private:
  TimePoint now_{0};
};

}  // namespace ui
