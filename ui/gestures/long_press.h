#pragma once

#include <functional>
#include <optional>

#include "ui/foundation/duration.h"
#include "ui/gestures/constants.h"
#include "ui/gestures/recognizer.h"
#include "ui/gestures/velocity_tracker.h"

namespace ui {

// Where a long press was recognized.
struct LongPressStartDetails {
  Offset globalPosition;
  Offset localPosition;
};

// The pointer of a recognized long press moved.
struct LongPressMoveUpdateDetails {
  Offset globalPosition;
  Offset localPosition;
  Offset offsetFromOrigin;  // from where the long press was recognized, in global pixels
};

// The pointer of a recognized long press was released.
struct LongPressEndDetails {
  Offset globalPosition;
  Offset localPosition;
  Velocity velocity;
};

// Recognizes a press held for `duration` (kLongPressTimeout) without moving past the touch
// slop. Once recognized, the pointer may move freely (onLongPressMoveUpdate) until it is
// released (onLongPressUp, onLongPressEnd). A press released sooner gives up its arena, so a
// tap recognizer can win it.
class LongPressGestureRecognizer final : public PrimaryPointerGestureRecognizer {
 public:
  explicit LongPressGestureRecognizer(GestureBinding* binding = nullptr,
                                      Duration duration = kLongPressTimeout);

  std::function<void()> onLongPress;
  std::function<void(const LongPressStartDetails&)> onLongPressStart;
  std::function<void(const LongPressMoveUpdateDetails&)> onLongPressMoveUpdate;
  std::function<void()> onLongPressUp;
  std::function<void(const LongPressEndDetails&)> onLongPressEnd;
  // After the long press was recognized, the pointer was cancelled or the gesture lost.
  std::function<void()> onLongPressCancel;

  bool isPointerAllowed(const PointerEvent& down) const override;
  // Winning the arena is not what recognizes a long press; the deadline is.
  void acceptGesture(int) override {}
  void rejectGesture(int pointer) override;

 protected:
  void addAllowedPointer(const PointerEvent& down) override;
  void handlePrimaryPointer(const PointerEvent& event) override;
  void didExceedDeadline() override;

 private:
  void reset();

  bool accepted_ = false;
  Offset acceptedGlobal_;
  Offset acceptedLocal_;
  std::optional<VelocityTracker> velocityTracker_;
};

}  // namespace ui
