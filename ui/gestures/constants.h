#pragma once

#include "ui/foundation/duration.h"

namespace ui {

// How far a touch may move before it stops counting as a tap, and starts counting as a drag.
constexpr double kTouchSlop = 18.0;
// How far a touch must move before a pan (a drag in any direction) starts.
constexpr double kPanSlop = kTouchSlop * 2;
// The slops for precise pointers (mouse, trackpad).
constexpr double kPrecisePointerHitSlop = 1.0;
constexpr double kPrecisePointerPanSlop = kPrecisePointerHitSlop * 2;
// The slowest and fastest flings, in logical pixels per second.
constexpr double kMinFlingVelocity = 50.0;
constexpr double kMaxFlingVelocity = 8000.0;
// How far a release must have travelled to count as a fling.
constexpr double kMinFlingDistance = kTouchSlop;
// A press becomes visible as a tap down after this long, unless a gesture claims it first.
constexpr Duration kPressTimeout = milliseconds(100);
// A press held this long is a long press.
constexpr Duration kLongPressTimeout = milliseconds(500);
// The longest gap between the taps of a double tap.
constexpr Duration kDoubleTapTimeout = milliseconds(300);
// The shortest gap between the taps of a double tap.
constexpr Duration kDoubleTapMinTime = milliseconds(40);
// How far apart the taps of a double tap may land.
constexpr double kDoubleTapSlop = 100.0;

}  // namespace ui
