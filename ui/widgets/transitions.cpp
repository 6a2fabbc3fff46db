/*
 * ProxyAnimation relays the value and status notifications of a swappable parent through listener
 * lists of its own. AnimatedBuilder's state subscribes to its animation and calls setState on each
 * notification, so the builder runs again. Each transition wraps an AnimatedBuilder whose builder
 * reads the animation's current value into Opacity, FractionalTranslation or Transform::scale.
 */
#include "ui/widgets/transitions.h"

#include <cassert>

#include "ui/widgets/basic.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// ProxyAnimation

ProxyAnimation::ProxyAnimation(AnimationPtr<double> parent) { setParent(std::move(parent)); }

void ProxyAnimation::setParent(AnimationPtr<double> parent) {
  if (parent == parent_) return;
  // Read before the swap, so listeners hear only of a change they can see: moving between two
  // parents both at 0.4 sends no value notification, and dropping a parent at 0.4 for null does
  // send one, because the value becomes 0.
  double oldValue = value();
  AnimationStatus oldStatus = status();
  parent_ = std::move(parent);
  // The old subscriptions end first, so the old parent no longer reaches these listeners.
  valueSubscription_ = {};
  statusSubscription_ = {};
  if (parent_) {
    valueSubscription_ = parent_->addListener([this] { listeners_.notify(); });
    statusSubscription_ =
        parent_->addStatusListener([this](AnimationStatus s) { statusListeners_.notify(s); });
  }
  if (value() != oldValue) listeners_.notify();
  if (status() != oldStatus) statusListeners_.notify(status());
}

// ---------------------------------------------------------------------------------------------
// AnimatedBuilder

namespace {
class AnimatedBuilderState : public State<AnimatedBuilder> {
 public:
  void initState() override { listen(); }
  void didUpdateWidget(const AnimatedBuilder& old) override {
    // The subscription is replaced only when the animation object itself changes; a new builder or
    // child alone just rebuilds.
    if (old.args().animation != widget().args().animation) listen();
  }
  // Ending the subscription here keeps later notifications from calling setState on a disposed
  // state.
  void dispose() override { subscription_ = {}; }
  WidgetPtr build(BuildContext& context) override {
    return widget().args().builder(context, widget().args().child);
  }

 private:
  // Any earlier subscription ends before the new one starts, so one state never listens to two
  // animations.
  void listen() {
    subscription_ = {};
    if (widget().args().animation) {
      subscription_ = widget().args().animation->addListener([this] { setState(); });
    }
  }
  Subscription subscription_;
};
}  // namespace

AnimatedBuilder::AnimatedBuilder(Args args) : StatefulWidget(args.key), args_(std::move(args)) {
  // build calls the builder with no check, so it must be set.
  assert(args_.builder && "AnimatedBuilder needs a builder");
}

std::unique_ptr<StateBase> AnimatedBuilder::createState() const {
  return std::make_unique<AnimatedBuilderState>();
}

// ---------------------------------------------------------------------------------------------
// Transitions

WidgetPtr FadeTransition::build(BuildContext&) const {
  // The shared pointer is copied into the builder, which reads the value afresh on every rebuild.
  auto opacity = args_.opacity;
  return make<AnimatedBuilder>({
      .animation = opacity,
      .builder = [opacity](BuildContext&, const WidgetPtr& child) -> WidgetPtr {
        return make<Opacity>({.opacity = opacity->value(), .child = child});
      },
      .child = args_.child,
  });
}

WidgetPtr SlideTransition::build(BuildContext&) const {
  auto position = args_.position;
  return make<AnimatedBuilder>({
      .animation = position,
      .builder = [position](BuildContext&, const WidgetPtr& child) -> WidgetPtr {
        return make<FractionalTranslation>({.translation = position->value(), .child = child});
      },
      .child = args_.child,
  });
}

WidgetPtr ScaleTransition::build(BuildContext&) const {
  auto scale = args_.scale;
  return make<AnimatedBuilder>({
      .animation = scale,
      .builder = [scale](BuildContext&, const WidgetPtr& child) -> WidgetPtr {
        return Transform::scale(scale->value(), child);
      },
      .child = args_.child,
  });
}

}  // namespace ui
