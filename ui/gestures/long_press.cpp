/*
 * Turns a held press into a long press: the deadline, not winning the arena, recognizes it, and
 * then the recognizer claims the pointer itself and forwards moves and the release to the
 * callbacks. A velocity tracker started on the first down feeds the end velocity. accepted_ and
 * the tracker are the state that reset() clears after every up, cancel or lost primary pointer.
 */
#include "ui/gestures/long_press.h"

namespace ui {

// Before acceptance, movement is limited by kTouchSlop; no tolerance is given after it.
LongPressGestureRecognizer::LongPressGestureRecognizer(GestureBinding* binding, Duration duration)
    : PrimaryPointerGestureRecognizer({.deadline = duration,
                                       .preAcceptSlopTolerance = kTouchSlop,
                                       .postAcceptSlopTolerance = std::nullopt},
                                      binding) {}

// With no callback set, the pointer is declined, so the recognizer takes no part in the press.
bool LongPressGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
  if (!onLongPress && !onLongPressStart && !onLongPressMoveUpdate && !onLongPressUp &&
      !onLongPressEnd && !onLongPressCancel) {
    return false;
  }
  // A mouse press without the primary button, such as one with only kSecondaryButton, is declined;
  // other device kinds are not checked here.
  if (down.kind == PointerDeviceKind::mouse && !(down.buttons & kPrimaryButton)) return false;
  return PrimaryPointerGestureRecognizer::isPointerAllowed(down);
}

void LongPressGestureRecognizer::addAllowedPointer(const PointerEvent& down) {
  // Read before the base call, so only the first pointer of a gesture starts a fresh tracker.
  if (state() == GestureRecognizerState::ready) {
    velocityTracker_.emplace(down.kind);
    velocityTracker_->addPosition(down.timeStamp, down.localPosition);
  }
  PrimaryPointerGestureRecognizer::addAllowedPointer(down);
}

void LongPressGestureRecognizer::didExceedDeadline() {
  // Held long enough: claim the pointer and report the long press where it stands now.
  resolve(GestureDisposition::accepted);
  accepted_ = true;
  // Called on the base because this class's own acceptGesture does nothing.
  PrimaryPointerGestureRecognizer::acceptGesture(*primaryPointer());
  acceptedGlobal_ = initialGlobalPosition();
  acceptedLocal_ = initialLocalPosition();
  if (onLongPressStart) {
    onLongPressStart({.globalPosition = acceptedGlobal_, .localPosition = acceptedLocal_});
  }
  if (onLongPress) onLongPress();
}

void LongPressGestureRecognizer::handlePrimaryPointer(const PointerEvent& event) {
  if (velocityTracker_ && (event.isMove() || event.isUp())) {
    velocityTracker_->addPosition(event.timeStamp, event.localPosition);
  }
  if (event.isUp()) {
    if (accepted_) {
      if (onLongPressUp) onLongPressUp();
      if (onLongPressEnd) {
        onLongPressEnd(
            {.globalPosition = event.position,
             .localPosition = event.localPosition,
             .velocity = velocityTracker_ ? velocityTracker_->getVelocity() : Velocity::zero()});
      }
    } else {
      resolve(GestureDisposition::rejected);  // released too soon: not a long press
    }
    reset();
  } else if (event.isCancel()) {
    if (accepted_ && onLongPressCancel) onLongPressCancel();
    resolve(GestureDisposition::rejected);
    reset();
  } else if (event.isMove() && accepted_ && onLongPressMoveUpdate) {
    // Example: recognized at (100, 200), a move to (130, 180) gives offsetFromOrigin (30, -20).
    onLongPressMoveUpdate({.globalPosition = event.position,
                           .localPosition = event.localPosition,
                           .offsetFromOrigin = event.position - acceptedGlobal_});
  }
}

void LongPressGestureRecognizer::rejectGesture(int pointer) {
  PrimaryPointerGestureRecognizer::rejectGesture(pointer);
  if (pointer != primaryPointer()) return;
  if (accepted_ && onLongPressCancel) onLongPressCancel();
  reset();
}

void LongPressGestureRecognizer::reset() {
  accepted_ = false;
  velocityTracker_.reset();
}

}  // namespace ui
