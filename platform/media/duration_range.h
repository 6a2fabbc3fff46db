#pragma once

#include <string>

#include "ui/foundation/duration.h"

namespace platform {

// A duration as the platform prints it: "H:MM:SS.mmmmmm" ("-" first when negative).
std::string durationText(ui::Duration duration);

// A stretch of a video's own timeline (from its start, looping not counted).
struct DurationRange {
  ui::Duration start{0};
  ui::Duration end{0};
  // Where the range starts and ends as shares of `duration` (0 for an unknown length).
  double startFraction(ui::Duration duration) const;
  double endFraction(ui::Duration duration) const;
  // "DurationRange(start: 0:00:00.000000, end: 0:00:01.500000)".
  std::string toString() const;
  bool operator==(const DurationRange&) const = default;
};

}  // namespace platform
