#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/animation/animation.h"
#include "ui/foundation/callback_list.h"
#include "ui/foundation/change_notifier.h"
#include "ui/widgets/framework.h"

namespace ui {

// An animation that shows another one, which can be swapped: a route's secondary animation
// follows whichever route is pushed above it.
class ProxyAnimation final : public Animation<double> {
 public:
  explicit ProxyAnimation(AnimationPtr<double> parent = nullptr);
  static std::shared_ptr<ProxyAnimation> make(AnimationPtr<double> parent = nullptr) {
    return std::make_shared<ProxyAnimation>(std::move(parent));
  }

  const AnimationPtr<double>& parent() const { return parent_; }
  // Follows `parent` from now on (null: stands still at 0, dismissed); listeners hear of a
  // change of value or status.
  void setParent(AnimationPtr<double> parent);

  double value() const override { return parent_ ? parent_->value() : 0; }
  AnimationStatus status() const override {
    return parent_ ? parent_->status() : AnimationStatus::dismissed;
  }
  Subscription addListener(std::function<void()> listener) override {
    return listeners_.add(std::move(listener));
  }
  Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override {
    return statusListeners_.add(std::move(listener));
  }

 private:
  AnimationPtr<double> parent_;
  Subscription valueSubscription_;
  Subscription statusSubscription_;
  CallbackList<> listeners_;
  CallbackList<AnimationStatus> statusListeners_;
};

// Rebuilds with `builder` whenever `animation` (any Listenable) notifies; `child` is handed to
// the builder unchanged, so the part that does not animate is built once.
class AnimatedBuilder : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::shared_ptr<Listenable> animation = {};
    std::function<WidgetPtr(BuildContext&, const WidgetPtr& child)> builder = {};
    WidgetPtr child = {};
  };
  explicit AnimatedBuilder(Args args);
  std::unique_ptr<StateBase> createState() const override;
  const Args& args() const { return args_; }

 private:
  Args args_;
};

// Rebuilds with `builder(context, value, child)` whenever `valueListenable` changes.
template <class T>
class ValueListenableBuilder : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::shared_ptr<ValueListenable<T>> valueListenable = {};
    std::function<WidgetPtr(BuildContext&, const T& value, const WidgetPtr& child)> builder = {};
    WidgetPtr child = {};
  };
  explicit ValueListenableBuilder(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext&) const override {
    auto listenable = args_.valueListenable;
    auto builder = args_.builder;
    return make<AnimatedBuilder>({
        .animation = listenable,
        .builder =
            [listenable, builder](BuildContext& context, const WidgetPtr& child) {
              return builder(context, listenable->value(), child);
            },
        .child = args_.child,
    });
  }

 private:
  Args args_;
};

// Its child at the animation's opacity.
class FadeTransition : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    AnimationPtr<double> opacity = {};
    WidgetPtr child = {};
  };
  explicit FadeTransition(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// Its child moved by the animation's offset, in multiples of the child's size.
class SlideTransition : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    AnimationPtr<Offset> position = {};
    WidgetPtr child = {};
  };
  explicit SlideTransition(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// Its child scaled about its centre by the animation's value.
class ScaleTransition : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    AnimationPtr<double> scale = {};
    WidgetPtr child = {};
  };
  explicit ScaleTransition(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
