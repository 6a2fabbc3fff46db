/*
 * Formats ui::Duration values, treating the count as microseconds, and places a DurationRange
 * within a total length as fractions.
 */
#include "platform/media/duration_range.h"

#include <cstdio>

namespace platform {

std::string durationText(ui::Duration duration) {
  const bool negative = duration.count() < 0;
  const long long us = negative ? -duration.count() : duration.count();
  char buffer[48];
  // 5,400,000,000 gives "1:30:00.000000", and -1,500,000 gives "-0:00:01.500000". Hours are not
  // wrapped at 24.
  std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld:%02lld.%06lld", negative ? "-" : "",
                us / 3600000000LL, us / 60000000LL % 60, us / 1000000LL % 60, us % 1000000LL);
  return buffer;
}

double DurationRange::startFraction(ui::Duration duration) const {
  // A zero or negative length gives 0. The result is not clamped, so a start past the length gives
  // more than 1.
  return duration.count() > 0 ? double(start.count()) / double(duration.count()) : 0.0;
}

double DurationRange::endFraction(ui::Duration duration) const {
  return duration.count() > 0 ? double(end.count()) / double(duration.count()) : 0.0;
}

std::string DurationRange::toString() const {
  return "DurationRange(start: " + durationText(start) + ", end: " + durationText(end) + ")";
}

}  // namespace platform
