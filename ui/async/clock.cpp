/*
 * Implements both clocks: real time is steady time elapsed since construction, and fake time only
 * moves forward when set.
 */
#include "ui/async/clock.h"

#include <cassert>

namespace ui {

RealClock::RealClock() : origin_(std::chrono::steady_clock::now()) {}

TimePoint RealClock::now() const {
  return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now() - origin_);
}

void FakeClock::setNow(TimePoint t) {
  assert(t >= now_ && "a fake clock never goes back");
  now_ = t;
}

}  // namespace ui
