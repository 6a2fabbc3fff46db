/*
 * Turns the primary pointer's down and up into tap callbacks. It needs both the arena win and the
 * up before reporting a tap. onTapDown is sent by checkDown, on the deadline or on winning, and at
 * most once per press. checkUp fires from whichever of the up or acceptGesture comes second. reset
 * clears the press state after a tap, a cancel or a rejection.
 */
#include "ui/gestures/tap.h"

#include "ui/gestures/constants.h"

namespace ui {

TapGestureRecognizer::TapGestureRecognizer(GestureBinding* binding)
    : PrimaryPointerGestureRecognizer({.deadline = kPressTimeout}, binding) {}

bool TapGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
  // With no callback set, every down is declined, so the recognizer never joins an arena.
  if (!onTapDown && !onTapUp && !onTap && !onTapCancel) return false;
  // A mouse press counts only if its buttons include the primary button.
  if (down.kind == PointerDeviceKind::mouse && !(down.buttons & kPrimaryButton)) return false;
  return PrimaryPointerGestureRecognizer::isPointerAllowed(down);
}

void TapGestureRecognizer::addAllowedPointer(const PointerEvent& down) {
  if (state() == GestureRecognizerState::ready) {
    // A new press after a finished tap starts afresh.
    if (down_ && up_) reset();
    down_ = down;
  }
  PrimaryPointerGestureRecognizer::addAllowedPointer(down);
}

void TapGestureRecognizer::handlePrimaryPointer(const PointerEvent& event) {
  if (event.isUp()) {
    up_ = event;
    // If the arena is not won yet, the stored up waits for acceptGesture to call checkUp.
    checkUp();
  } else if (event.isCancel()) {
    resolve(GestureDisposition::rejected);
    // onTapCancel is only sent after an onTapDown.
    if (sentTapDown_) checkCancel();
    reset();
  }
}

void TapGestureRecognizer::resolve(GestureDisposition disposition) {
  if (wonArenaForPrimaryPointer_ && disposition == GestureDisposition::rejected) {
    // Giving up a press already won: whoever saw the tap down must hear it is off.
    checkCancel();
    reset();
  }
  PrimaryPointerGestureRecognizer::resolve(disposition);
}

void TapGestureRecognizer::didExceedDeadline() { checkDown(); }

void TapGestureRecognizer::acceptGesture(int pointer) {
  PrimaryPointerGestureRecognizer::acceptGesture(pointer);
  if (pointer != primaryPointer()) return;
  // Winning sends onTapDown first if the deadline has not already done so, then the tap if the up
  // has arrived.
  checkDown();
  wonArenaForPrimaryPointer_ = true;
  checkUp();
}

void TapGestureRecognizer::rejectGesture(int pointer) {
  PrimaryPointerGestureRecognizer::rejectGesture(pointer);
  if (pointer != primaryPointer()) return;
  if (sentTapDown_) checkCancel();
  reset();
}

void TapGestureRecognizer::checkDown() {
  if (sentTapDown_ || !down_) return;
  if (onTapDown) {
    onTapDown({.globalPosition = down_->position,
               .localPosition = down_->localPosition,
               .kind = down_->kind});
  }
  sentTapDown_ = true;
}

void TapGestureRecognizer::checkUp() {
  if (!wonArenaForPrimaryPointer_ || !up_) return;
  const PointerEvent up = *up_;
  // The up is copied and the state reset before the callbacks, so a callback that starts a new
  // press finds clean state.
  reset();
  if (onTapUp) {
    onTapUp({.globalPosition = up.position, .localPosition = up.localPosition, .kind = up.kind});
  }
  if (onTap) onTap();
}

void TapGestureRecognizer::checkCancel() {
  if (onTapCancel) onTapCancel();
}

void TapGestureRecognizer::reset() {
  sentTapDown_ = false;
  wonArenaForPrimaryPointer_ = false;
  up_.reset();
  down_.reset();
}

}  // namespace ui
