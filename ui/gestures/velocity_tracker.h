#pragma once

#include <array>
#include <optional>

#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/gestures/pointer_event.h"

namespace ui {

// A velocity in logical pixels per second.
struct Velocity {
  Offset pixelsPerSecond;

  static constexpr Velocity zero() { return {}; }
  // The same direction with the speed limited to [minValue, maxValue].
  Velocity clampMagnitude(double minValue, double maxValue) const;
  constexpr bool operator==(const Velocity&) const = default;
};

// A velocity estimated from a pointer's recent positions, with how well the fit matched them
// (confidence in [0, 1]) and the time and distance those positions span.
struct VelocityEstimate {
  Offset pixelsPerSecond;
  double confidence = 0;
  Duration duration{0};
  Offset offset;
};

// Estimates a pointer's velocity by a least-squares fit of a quadratic to each coordinate of its
// positions over the last 100 ms. A gap of more than 40 ms between samples means the pointer
// stopped, so older samples are ignored.
class VelocityTracker {
 public:
  explicit VelocityTracker(PointerDeviceKind kind = PointerDeviceKind::touch) : kind_(kind) {}

  void addPosition(TimePoint time, Offset position);
  // Nothing before the first position; a zero velocity until there are three samples.
  std::optional<VelocityEstimate> getVelocityEstimate() const;
  // The estimated velocity, zero when there is none.
  Velocity getVelocity() const;
  PointerDeviceKind kind() const { return kind_; }

 private:
  static constexpr int kHistorySize = 20;
  static constexpr int kHorizonMs = 100;
  static constexpr int kAssumePointerStoppedMs = 40;
  static constexpr int kMinSampleSize = 3;

  struct Sample {
    TimePoint time;
    Offset position;
  };
  PointerDeviceKind kind_;
  std::array<std::optional<Sample>, kHistorySize> samples_;
  int index_ = 0;
};

}  // namespace ui
