/*
 * Implements the drag recognizers. The shared base follows each press from ready to possible to
 * accepted and back, and the axis subclasses decide which part of a movement counts, when enough
 * has moved to claim the pointers and when a release is a fling. Before the win, moves are only
 * summed into the pending offsets and the signed slop distance. acceptGesture turns that backlog
 * into onStart and, for DragStartBehavior::down, a first onUpdate. Each pointer has its own
 * velocity tracker.
 */
#include "ui/gestures/monodrag.h"

#include <algorithm>
#include <cmath>

#include "ui/gestures/constants.h"

namespace ui {

namespace {

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

}  // namespace

DragGestureRecognizer::DragGestureRecognizer(GestureBinding* binding)
    : OneSequenceGestureRecognizer(binding) {}

double DragGestureRecognizer::minFlingVelocityOr() const {
  return minFlingVelocity.value_or(kMinFlingVelocity);
}

double DragGestureRecognizer::maxFlingVelocityOr() const {
  return maxFlingVelocity.value_or(kMaxFlingVelocity);
}

// Without an override, the fling distance is the device's hit slop from computeHitSlop.
double DragGestureRecognizer::minFlingDistanceOr(PointerDeviceKind kind) const {
  return minFlingDistance.value_or(computeHitSlop(kind));
}

bool DragGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
  // With no callback set, the pointer is declined; a mouse press must include the primary button.
  if (!onDown && !onStart && !onUpdate && !onEnd && !onCancel) return false;
  if (down.kind == PointerDeviceKind::mouse && !(down.buttons & kPrimaryButton)) return false;
  return OneSequenceGestureRecognizer::isPointerAllowed(down);
}

void DragGestureRecognizer::addAllowedPointer(const PointerEvent& down) {
  OneSequenceGestureRecognizer::addAllowedPointer(down);
  // Replaces any tracker left under a reused pointer id, so each press starts with an empty
  // history.
  velocityTrackers_.insert_or_assign(down.pointer, VelocityTracker(down.kind));
  // Only the first pointer of a gesture resets the origin and the pending movement; a pointer
  // added while possible just joins the tracking.
  if (state_ == State::ready) {
    state_ = State::possible;
    initialGlobal_ = down.position;
    initialLocal_ = down.localPosition;
    pendingGlobal_ = {};
    pendingLocal_ = {};
    globalDistanceMoved_ = 0;
    lastPendingTimeStamp_ = down.timeStamp;
    kind_ = down.kind;
    if (onDown) onDown({.globalPosition = initialGlobal_, .localPosition = initialLocal_});
  } else if (state_ == State::accepted) {
    // A further finger on a drag already under way joins it.
    resolve(GestureDisposition::accepted);
  }
}

void DragGestureRecognizer::handleEvent(const PointerEvent& event) {
  if (event.isDown() || event.isMove()) {
    // Up events are not recorded, so the estimate ends at the last move.
    if (auto it = velocityTrackers_.find(event.pointer); it != velocityTrackers_.end()) {
      it->second.addPosition(event.timeStamp, event.localPosition);
    }
  }
  if (event.isMove()) {
    if (state_ == State::accepted) {
      if (onUpdate) {
        onUpdate({.sourceTimeStamp = event.timeStamp,
                  .delta = deltaForDetails(event.localDelta),
                  .primaryDelta = primaryValueOf(event.localDelta),
                  .globalPosition = event.position,
                  .localPosition = event.localPosition});
      }
    } else {
      pendingGlobal_ += event.delta;
      pendingLocal_ += event.localDelta;
      lastPendingTimeStamp_ = event.timeStamp;
      // Only movement along the axis counts towards the slop, measured in global pixels and
      // signed, so moving back and forth does not add up.
      const Offset movedLocally = deltaForDetails(event.localDelta);
      // event.transform maps global to local, so its inverse brings the axis movement back to
      // global pixels; a singular transform leaves the movement as it is.
      const auto localToGlobal = event.transform.inverted();
      const Offset movedGlobally =
          localToGlobal ? localToGlobal->transformVector(movedLocally) : movedLocally;
      const std::optional<double> primary = primaryValueOf(movedLocally);
      // Example for a vertical drag with an identity transform: local deltas (3, 10) then (0, -4)
      // add 10 and then -4, leaving 6. A pan has no primary value, so every move adds its full
      // length.
      globalDistanceMoved_ += movedGlobally.distance() * (primary ? sign(*primary) : 1.0);
      if (hasSufficientDistanceToAccept(event.kind, globalDistanceMoved_)) {
        resolve(GestureDisposition::accepted);
      }
    }
  }
  if (event.isUp() || event.isCancel()) giveUpPointer(event.pointer);
}

void DragGestureRecognizer::acceptGesture(int pointer) {
  acceptedActivePointers_.insert(pointer);
  // Later wins, for more pointers, only record the pointer.
  if (state_ == State::accepted) return;
  state_ = State::accepted;
  const Offset pendingGlobal = pendingGlobal_;
  const Offset pendingLocal = pendingLocal_;
  const std::optional<TimePoint> timeStamp = lastPendingTimeStamp_;
  Offset updateDelta;
  // Example, vertical: down at local (50, 50) with pending (5, 20). start moves the origin to (55,
  // 70) and sends no update; down keeps (50, 50) and sends one update of (0, 20) ending at (50,
  // 70).
  switch (dragStartBehavior) {
    case DragStartBehavior::start:
      initialGlobal_ = initialGlobal_ + pendingGlobal;
      initialLocal_ = initialLocal_ + pendingLocal;
      break;
    case DragStartBehavior::down:
      updateDelta = deltaForDetails(pendingLocal);
      break;
  }
  pendingGlobal_ = {};
  pendingLocal_ = {};
  lastPendingTimeStamp_.reset();
  if (onStart) {
    onStart({.sourceTimeStamp = timeStamp,
             .globalPosition = initialGlobal_,
             .localPosition = initialLocal_,
             .kind = kindOf(pointer)});
  }
  // updateDelta stays zero under DragStartBehavior::start, so this update is only sent for down.
  if (updateDelta != Offset{} && onUpdate) {
    // The movement before the win, reported as one update from the down position.
    const Offset globalDelta = deltaForDetails(pendingGlobal);
    onUpdate({.sourceTimeStamp = timeStamp,
              .delta = updateDelta,
              .primaryDelta = primaryValueOf(updateDelta),
              .globalPosition = initialGlobal_ + globalDelta,
              .localPosition = initialLocal_ + updateDelta});
  }
  // The win may have come for one pointer only: claim the others too.
  resolve(GestureDisposition::accepted);
}

void DragGestureRecognizer::rejectGesture(int pointer) { giveUpPointer(pointer); }

void DragGestureRecognizer::giveUpPointer(int pointer) {
  stopTrackingPointer(pointer);
  // A pointer never won is given up in its arena too.
  if (acceptedActivePointers_.erase(pointer) == 0) {
    resolvePointer(pointer, GestureDisposition::rejected);
  }
}

void DragGestureRecognizer::didStopTrackingLastPointer(int pointer) {
  switch (state_) {
    case State::ready:
      break;
    // A press that never passed the slop is rejected and reported as a cancel after its onDown.
    case State::possible:
      resolve(GestureDisposition::rejected);
      if (onCancel) onCancel();
      break;
    case State::accepted:
      checkEnd(pointer);
      break;
  }
  // All trackers go and the state returns to ready, so the next down starts a new gesture.
  velocityTrackers_.clear();
  state_ = State::ready;
}

void DragGestureRecognizer::checkEnd(int pointer) {
  if (!onEnd) return;
  DragEndDetails details{.velocity = Velocity::zero(), .primaryVelocity = 0.0};
  auto it = velocityTrackers_.find(pointer);
  if (it != velocityTrackers_.end()) {
    auto estimate = it->second.getVelocityEstimate();
    if (estimate && isFlingGesture(*estimate, it->second.kind())) {
      details = flingDetails(*estimate);
    }
  }
  onEnd(details);
}

// Axes --------------------------------------------------------------------------------------

bool VerticalDragGestureRecognizer::hasSufficientDistanceToAccept(PointerDeviceKind kind,
                                                                  double moved) const {
  // Strictly greater: a distance exactly at the slop does not claim the pointer.
  return std::abs(moved) > computeHitSlop(kind);
}

bool VerticalDragGestureRecognizer::isFlingGesture(const VelocityEstimate& estimate,
                                                   PointerDeviceKind kind) const {
  // Both the speed and the distance along the axis must exceed their limits; a fast flick that
  // covers too little ground ends with zero velocity.
  return std::abs(estimate.pixelsPerSecond.dy) > minFlingVelocityOr() &&
         std::abs(estimate.offset.dy) > minFlingDistanceOr(kind);
}

DragEndDetails VerticalDragGestureRecognizer::flingDetails(const VelocityEstimate& estimate) const {
  const double max = maxFlingVelocityOr();
  // Example with maxFlingVelocity set to 8000: a dy of -9500 becomes -8000, keeping its sign.
  const double dy = std::clamp(estimate.pixelsPerSecond.dy, -max, max);
  return {.velocity = {{0, dy}}, .primaryVelocity = dy};
}

bool HorizontalDragGestureRecognizer::hasSufficientDistanceToAccept(PointerDeviceKind kind,
                                                                    double moved) const {
  return std::abs(moved) > computeHitSlop(kind);
}

bool HorizontalDragGestureRecognizer::isFlingGesture(const VelocityEstimate& estimate,
                                                     PointerDeviceKind kind) const {
  return std::abs(estimate.pixelsPerSecond.dx) > minFlingVelocityOr() &&
         std::abs(estimate.offset.dx) > minFlingDistanceOr(kind);
}

DragEndDetails HorizontalDragGestureRecognizer::flingDetails(
    const VelocityEstimate& estimate) const {
  const double max = maxFlingVelocityOr();
  const double dx = std::clamp(estimate.pixelsPerSecond.dx, -max, max);
  return {.velocity = {{dx, 0}}, .primaryVelocity = dx};
}

bool PanGestureRecognizer::hasSufficientDistanceToAccept(PointerDeviceKind kind,
                                                         double moved) const {
  return std::abs(moved) > computePanSlop(kind);
}

bool PanGestureRecognizer::isFlingGesture(const VelocityEstimate& estimate,
                                          PointerDeviceKind kind) const {
  const double minVelocity = minFlingVelocityOr();
  const double minDistance = minFlingDistanceOr(kind);
  // Magnitudes of the two-dimensional speed and offset, so the direction does not matter.
  return estimate.pixelsPerSecond.distance() > minVelocity &&
         estimate.offset.distance() > minDistance;
}

DragEndDetails PanGestureRecognizer::flingDetails(const VelocityEstimate& estimate) const {
  // Both limits go to clampMagnitude; primaryVelocity stays empty because a pan has no axis.
  const Velocity velocity =
      Velocity{estimate.pixelsPerSecond}.clampMagnitude(minFlingVelocityOr(), maxFlingVelocityOr());
  return {.velocity = velocity, .primaryVelocity = std::nullopt};
}

}  // namespace ui
