/*
 * Implements status printing and two animations built on a parent. ReverseAnimation passes its
 * parent's value listeners straight through, but runs every status it reports or forwards through
 * a private mirror that swaps forward with reverse and completed with dismissed. CurvedAnimation
 * subscribes to its parent's status when it is constructed and remembers the direction each run
 * started in. value() then uses that remembered direction to choose between the forward and
 * reverse curve until the parent rests at an end.
 */
#include "ui/animation/animation.h"

#include <algorithm>
#include <cassert>

namespace ui {

std::ostream& operator<<(std::ostream& os, AnimationStatus status) {
  switch (status) {
    case AnimationStatus::dismissed:
      return os << "dismissed";
    case AnimationStatus::forward:
      return os << "forward";
    case AnimationStatus::reverse:
      return os << "reverse";
    case AnimationStatus::completed:
      return os << "completed";
  }
  // Reached only for a value outside the four enumerators, such as one produced by a cast.
  return os << "?";
}

namespace {

AnimationStatus mirrored(AnimationStatus status) {
  switch (status) {
    case AnimationStatus::forward:
      return AnimationStatus::reverse;
    case AnimationStatus::reverse:
      return AnimationStatus::forward;
    case AnimationStatus::completed:
      return AnimationStatus::dismissed;
    case AnimationStatus::dismissed:
      return AnimationStatus::completed;
  }
  // Like the printer, this is only reached for a value outside the enum, which is passed back
  // unchanged.
  return status;
}

}  // namespace

ReverseAnimation::ReverseAnimation(AnimationPtr<double> parent) : parent_(std::move(parent)) {
  assert(parent_ && "a reverse animation needs a parent");
}

AnimationStatus ReverseAnimation::status() const { return mirrored(parent_->status()); }

Subscription ReverseAnimation::addStatusListener(std::function<void(AnimationStatus)> listener) {
  // The wrapper owns the caller's listener. The returned handle is the parent's own subscription,
  // so dropping it detaches the wrapper from the parent.
  return parent_->addStatusListener(
      [listener = std::move(listener)](AnimationStatus status) { listener(mirrored(status)); });
}

CurvedAnimation::CurvedAnimation(Args args)
    : parent_(std::move(args.parent)),
      curve_(std::move(args.curve)),
      reverseCurve_(std::move(args.reverseCurve)) {
  assert(parent_ && "a curved animation needs a parent");
  assert(curve_ && "a curved animation needs a curve");
  // Seeds the direction from the parent's current status, since the listener only hears later
  // changes. A parent already running in reverse at this point fixes the reverse curve for its
  // run.
  updateCurveDirection(parent_->status());
  // The subscription is a member, so it goes before `this` does.
  parentStatus_ =
      parent_->addStatusListener([this](AnimationStatus status) { updateCurveDirection(status); });
}

void CurvedAnimation::setCurve(CurvePtr curve) {
  assert(curve && "a curved animation needs a curve");
  curve_ = std::move(curve);
}

void CurvedAnimation::updateCurveDirection(AnimationStatus status) {
  switch (status) {
    case AnimationStatus::dismissed:
    case AnimationStatus::completed:
      // Resting at either end clears the memory, so the next run chooses its curve afresh.
      curveDirection_.reset();
      break;
    case AnimationStatus::forward:
    case AnimationStatus::reverse:
      // Only the first running status of a run is kept. If the parent turns from forward to
      // reverse midway, curveDirection_ stays forward and value() keeps using curve_, so the
      // output does not jump.
      if (!curveDirection_) curveDirection_ = status;
      break;
  }
}

double CurvedAnimation::value() const {
  // With no reverse curve the forward curve is always used. Otherwise the remembered run direction
  // decides. When nothing is remembered because the parent is at rest, the parent's status
  // decides: dismissed or completed picks curve_.
  const bool useForward =
      !reverseCurve_ || (curveDirection_ ? *curveDirection_ != AnimationStatus::reverse
                                         : parent_->status() != AnimationStatus::reverse);
  const CurvePtr& active = useForward ? curve_ : reverseCurve_;
  const double t = parent_->value();
  // The exact ends skip the curve. The clamp keeps a parent value such as 1.2 inside the [0, 1]
  // range that transform asserts, where it becomes 1.
  if (t == 0 || t == 1) return t;
  return active->transform(std::clamp(t, 0.0, 1.0));
}

}  // namespace ui
