#pragma once

#include <optional>

#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/gestures/pointer_event.h"
#include "ui/gestures/velocity_tracker.h"

namespace ui {

// A pointer came down and may start a drag.
struct DragDownDetails {
  Offset globalPosition;
  Offset localPosition;
};

// A drag began (the pointer moved past the slop and the drag won the pointer).
struct DragStartDetails {
  std::optional<TimePoint> sourceTimeStamp;
  Offset globalPosition;
  Offset localPosition;
  PointerDeviceKind kind = PointerDeviceKind::touch;
};

// The pointer moved during a drag. `delta` is in local coordinates and, for a one-axis drag,
// only along that axis, with `primaryDelta` its signed length.
struct DragUpdateDetails {
  std::optional<TimePoint> sourceTimeStamp;
  Offset delta;
  std::optional<double> primaryDelta;
  Offset globalPosition;
  Offset localPosition;
};

// A drag ended with the pointer released at `velocity` (zero unless it was a fling).
struct DragEndDetails {
  Velocity velocity;
  std::optional<double> primaryVelocity;
};

// Where a drag's start is reported: where the pointer came down, or where it was when the drag
// won (past the slop).
enum class DragStartBehavior { down, start };

}  // namespace ui
