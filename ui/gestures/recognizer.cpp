/*
 * Implements the recognizer lifecycle. addPointer records the pointer's device kind, then sends
 * the down to addAllowedPointer or handleNonAllowedPointer. The one-sequence layer subscribes a
 * router route and joins the arena for each tracked pointer, keyed by pointer id in routes_ and
 * entries_. The primary-pointer layer takes the first down while ready as its primary pointer,
 * optionally starts a deadline timer, rejects on excess movement, and returns to ready when its
 * last tracked pointer is released.
 */
#include "ui/gestures/recognizer.h"

#include <cassert>
#include <utility>
#include <vector>

#include "ui/async/task_runner.h"
#include "ui/gestures/constants.h"
#include "ui/gestures/gesture_binding.h"

namespace ui {

// Mouse and trackpad get the precise-pointer slop; every other kind falls back to the touch slop.
double computeHitSlop(PointerDeviceKind kind) {
  switch (kind) {
    case PointerDeviceKind::mouse:
    case PointerDeviceKind::trackpad:
      return kPrecisePointerHitSlop;
    default:
      return kTouchSlop;
  }
}

double computePanSlop(PointerDeviceKind kind) {
  switch (kind) {
    case PointerDeviceKind::mouse:
    case PointerDeviceKind::trackpad:
      return kPrecisePointerPanSlop;
    default:
      return kPanSlop;
  }
}

// GestureRecognizer ----------------------------------------------------------------------------

GestureRecognizer::GestureRecognizer(GestureBinding* binding)
    : binding_(binding ? binding : GestureBinding::current()) {
  assert(binding_ && "a gesture recognizer needs a GestureBinding");
  // The weak handle lets hasBinding tell later whether binding_ still points at a live binding.
  bindingLifetime_ = binding_->lifetime();
}

GestureRecognizer::~GestureRecognizer() {
  if (hasBinding()) binding_->gestureArena().forget(this);
}

GestureBinding& GestureRecognizer::binding() const { return *binding_; }

void GestureRecognizer::addPointer(const PointerEvent& down) {
  // The kind is recorded before the allowed check, so kindOf also answers for pointers this
  // recognizer declined.
  pointerKinds_[down.pointer] = down.kind;
  if (isPointerAllowed(down)) {
    addAllowedPointer(down);
  } else {
    handleNonAllowedPointer(down);
  }
}

bool GestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
  return supportedDevices.empty() || supportedDevices.contains(down.kind);
}

PointerDeviceKind GestureRecognizer::kindOf(int pointer) const {
  auto it = pointerKinds_.find(pointer);
  // A pointer never passed to addPointer is reported as touch.
  return it != pointerKinds_.end() ? it->second : PointerDeviceKind::touch;
}

// OneSequenceGestureRecognizer -----------------------------------------------------------------

OneSequenceGestureRecognizer::~OneSequenceGestureRecognizer() {
  // Leave the arenas quietly: this object can no longer be told the outcome.
  if (hasBinding()) binding().gestureArena().forget(this);
  entries_.clear();
  routes_.clear();
}

void OneSequenceGestureRecognizer::addAllowedPointer(const PointerEvent& down) {
  startTrackingPointer(down.pointer, down.transform);
}

void OneSequenceGestureRecognizer::resolve(GestureDisposition disposition) {
  // Entries are cleared first: resolving may call back into this recognizer.
  auto entries = std::exchange(entries_, {});
  for (auto& [pointer, entry] : entries) entry.resolve(disposition);
}

void OneSequenceGestureRecognizer::resolvePointer(int pointer, GestureDisposition disposition) {
  auto it = entries_.find(pointer);
  if (it == entries_.end()) return;
  // The entry is copied out and erased before resolving, so a callback that re-enters this
  // recognizer no longer finds it.
  GestureArenaEntry entry = it->second;
  entries_.erase(it);
  entry.resolve(disposition);
}

void OneSequenceGestureRecognizer::startTrackingPointer(int pointer, const Matrix& transform) {
  routes_[pointer] = binding().pointerRouter().addRoute(
      pointer, [this](const PointerEvent& event) { handleEvent(event); }, transform);
  entries_[pointer] = binding().gestureArena().add(pointer, this);
}

void OneSequenceGestureRecognizer::stopTrackingPointer(int pointer) {
  auto it = routes_.find(pointer);
  if (it == routes_.end()) return;
  routes_.erase(it);
  // Fires only when a tracked pointer is removed and none remain.
  if (routes_.empty()) didStopTrackingLastPointer(pointer);
}

void OneSequenceGestureRecognizer::stopTrackingIfPointerNoLongerDown(const PointerEvent& event) {
  if (event.isUp() || event.isCancel()) stopTrackingPointer(event.pointer);
}

// PrimaryPointerGestureRecognizer --------------------------------------------------------------

PrimaryPointerGestureRecognizer::PrimaryPointerGestureRecognizer(Config config,
                                                                 GestureBinding* binding)
    : OneSequenceGestureRecognizer(binding), config_(config) {}

PrimaryPointerGestureRecognizer::~PrimaryPointerGestureRecognizer() { stopTimer(); }

void PrimaryPointerGestureRecognizer::addAllowedPointer(const PointerEvent& down) {
  OneSequenceGestureRecognizer::addAllowedPointer(down);
  // Every allowed down is tracked, but only a down while ready becomes the primary pointer.
  if (state_ != GestureRecognizerState::ready) return;
  state_ = GestureRecognizerState::possible;
  primaryPointer_ = down.pointer;
  initialGlobal_ = down.position;
  initialLocal_ = down.localPosition;
  gestureAccepted_ = false;
  if (config_.deadline) {
    timerRunner_ = binding().runner();
    assert(timerRunner_ && "a recognizer with a deadline needs a task runner");
    timer_ = timerRunner_->startTimer(*config_.deadline, [this] {
      // The id is cleared before the callback, so stopTimer inside didExceedDeadline does not
      // cancel a timer that has already fired.
      timer_.reset();
      didExceedDeadline();
    });
  }
}

void PrimaryPointerGestureRecognizer::handleEvent(const PointerEvent& event) {
  if (state_ == GestureRecognizerState::possible && primaryPointer_ == event.pointer) {
    const double distance = (event.position - initialGlobal_).distance();
    // Distance is global, from the primary down: the pre-accept tolerance applies until
    // acceptGesture, the post-accept one after, and an empty tolerance disables its check.
    const bool pastPreAcceptSlop = !gestureAccepted_ && config_.preAcceptSlopTolerance &&
                                   distance > *config_.preAcceptSlopTolerance;
    const bool pastPostAcceptSlop = gestureAccepted_ && config_.postAcceptSlopTolerance &&
                                    distance > *config_.postAcceptSlopTolerance;
    // Only a move can break the slop; an up or cancel far from the start still reaches
    // handlePrimaryPointer.
    if (event.isMove() && (pastPreAcceptSlop || pastPostAcceptSlop)) {
      resolve(GestureDisposition::rejected);
      stopTrackingPointer(event.pointer);
    } else {
      handlePrimaryPointer(event);
    }
  }
  // Runs for every routed event, including secondary pointers and after a rejection, so each
  // pointer's up or cancel ends its tracking.
  stopTrackingIfPointerNoLongerDown(event);
}

void PrimaryPointerGestureRecognizer::acceptGesture(int pointer) {
  if (pointer != primaryPointer_) return;
  stopTimer();
  gestureAccepted_ = true;
}

void PrimaryPointerGestureRecognizer::rejectGesture(int pointer) {
  // Defunct keeps the rest of the sequence away from handlePrimaryPointer until the last pointer
  // is released.
  if (pointer != primaryPointer_ || state_ != GestureRecognizerState::possible) return;
  stopTimer();
  state_ = GestureRecognizerState::defunct;
}

void PrimaryPointerGestureRecognizer::didStopTrackingLastPointer(int) {
  stopTimer();
  state_ = GestureRecognizerState::ready;
}

void PrimaryPointerGestureRecognizer::stopTimer() {
  // Cancelled through the runner that started it, which outlives the binding.
  if (auto id = std::exchange(timer_, std::nullopt)) timerRunner_->cancelTimer(*id);
}

}  // namespace ui
