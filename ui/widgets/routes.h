#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>

#include "ui/animation/animation.h"
#include "ui/animation/animation_controller.h"
#include "ui/foundation/color.h"
#include "ui/widgets/navigator.h"

namespace ui {

class ProxyAnimation;
class ModalScopeState;

// A route whose entrance and exit run an AnimationController: forward on push, reverse on pop,
// removed from the navigator once the reverse run ends.
class TransitionRoute : public Route {
 public:
  using Route::Route;
  ~TransitionRoute() override;

  virtual Duration transitionDuration() const = 0;
  virtual Duration reverseTransitionDuration() const { return transitionDuration(); }
  // Whether the route hides the routes below it once its entrance is complete.
  virtual bool opaque() const = 0;

  // 0 → 1 as the route comes in, 1 → 0 as it leaves.
  AnimationPtr<double> animation() const;
  // The animation of the route pushed on top of this one (0 while there is none).
  AnimationPtr<double> secondaryAnimation() const;
  AnimationController* controller() const { return controller_.get(); }

  void install() override;
  Future<void> didPush() override;
  void didAdd() override;
  bool didPop(std::any result) override;
  void didPopNext(Route& nextRoute) override;
  void didChangeNext(Route* nextRoute) override;
  void dispose() override;
  bool finishedWhenPopped() const override { return false; }

  // Whether this route's secondary animation follows `nextRoute`'s entrance.
  virtual bool canTransitionTo(const TransitionRoute& nextRoute) const {
    (void)nextRoute;
    return true;
  }

 protected:
  virtual void onAnimationStatusChanged(AnimationStatus status);

 private:
  std::shared_ptr<AnimationController> controller_;
  std::shared_ptr<ProxyAnimation> secondary_;
  Subscription statusSubscription_;
  bool popping_ = false;
};

// A route that blocks interaction with what is below it: a barrier entry (optional colour,
// dismissible by a tap) and the page entry, which builds the route's content through
// buildPage and wraps it in buildTransitions.
class ModalRoute : public TransitionRoute {
 public:
  using TransitionRoute::TransitionRoute;

  // The route of the modal page `context` is in, or null.
  static ModalRoute* of(BuildContext& context);

  virtual bool barrierDismissible() const = 0;
  virtual std::optional<Color> barrierColor() const = 0;
  virtual bool maintainState() const = 0;

  virtual WidgetPtr buildPage(BuildContext& context, const AnimationPtr<double>& animation,
                              const AnimationPtr<double>& secondaryAnimation) = 0;
  virtual WidgetPtr buildTransitions(BuildContext& context, const AnimationPtr<double>& animation,
                                     const AnimationPtr<double>& secondaryAnimation,
                                     WidgetPtr child) {
    (void)context;
    (void)animation;
    (void)secondaryAnimation;
    return child;
  }

  // Rebuilds the page (after something buildPage reads has changed).
  void changedInternalState();
  bool offstage() const { return false; }

 protected:
  std::vector<OverlayEntryPtr> createOverlayEntries() override;
  void onAnimationStatusChanged(AnimationStatus status) override;

 private:
  friend class ModalScopeState;
  WidgetPtr buildBarrier(BuildContext& context);
  OverlayEntryPtr barrierEntry_;
  OverlayEntryPtr pageEntry_;
  ModalScopeState* scope_ = nullptr;
};

// A full-screen route: opaque, no barrier, keeps its state under the routes above it.
class PageRoute : public ModalRoute {
 public:
  explicit PageRoute(RouteSettings settings = {}, bool maintainState = true)
      : ModalRoute(std::move(settings)), maintainState_(maintainState) {}
  bool opaque() const override { return true; }
  bool barrierDismissible() const override { return false; }
  std::optional<Color> barrierColor() const override { return std::nullopt; }
  bool maintainState() const override { return maintainState_; }
  bool canTransitionTo(const TransitionRoute& nextRoute) const override;

 private:
  bool maintainState_;
};

// Builds the page of a route from its context and animations.
using RoutePageBuilder = std::function<WidgetPtr(
    BuildContext&, const AnimationPtr<double>& animation, const AnimationPtr<double>& secondary)>;
// Wraps the page of a route in its transition.
using RouteTransitionsBuilder =
    std::function<WidgetPtr(BuildContext&, const AnimationPtr<double>& animation,
                            const AnimationPtr<double>& secondary, WidgetPtr child)>;

// A page route whose page comes from `builder` and which slides in from the right, iOS-style:
// the new page moves from the right edge over the old one while the old one drifts left by a
// third of its width.
class SlidePageRoute : public PageRoute {
 public:
  struct Args {
    std::function<WidgetPtr(BuildContext&)> builder = {};
    RouteSettings settings = {};
    bool maintainState = true;
    Duration transitionDuration = milliseconds(300);
  };
  explicit SlidePageRoute(Args args);
  static std::shared_ptr<SlidePageRoute> make(Args args) {
    return std::make_shared<SlidePageRoute>(std::move(args));
  }

  Duration transitionDuration() const override { return duration_; }
  WidgetPtr buildPage(BuildContext& context, const AnimationPtr<double>& animation,
                      const AnimationPtr<double>& secondaryAnimation) override;
  WidgetPtr buildTransitions(BuildContext& context, const AnimationPtr<double>& animation,
                             const AnimationPtr<double>& secondaryAnimation,
                             WidgetPtr child) override;

 private:
  std::function<WidgetPtr(BuildContext&)> builder_;
  Duration duration_;
};

// A page route built from functions, for custom transitions.
class PageRouteBuilder : public PageRoute {
 public:
  struct Args {
    RoutePageBuilder pageBuilder = {};
    RouteTransitionsBuilder transitionsBuilder = {};  // none: the page as it is
    RouteSettings settings = {};
    bool maintainState = true;
    bool opaque = true;
    Duration transitionDuration = milliseconds(300);
  };
  explicit PageRouteBuilder(Args args);
  static std::shared_ptr<PageRouteBuilder> make(Args args) {
    return std::make_shared<PageRouteBuilder>(std::move(args));
  }
  bool opaque() const override { return opaque_; }
  Duration transitionDuration() const override { return duration_; }
  WidgetPtr buildPage(BuildContext& context, const AnimationPtr<double>& animation,
                      const AnimationPtr<double>& secondaryAnimation) override;
  WidgetPtr buildTransitions(BuildContext& context, const AnimationPtr<double>& animation,
                             const AnimationPtr<double>& secondaryAnimation,
                             WidgetPtr child) override;

 private:
  RoutePageBuilder pageBuilder_;
  RouteTransitionsBuilder transitionsBuilder_;
  bool opaque_;
  Duration duration_;
};

// A popup route over a modal barrier (what showGeneralDialog pushes).
class RawDialogRoute : public ModalRoute {
 public:
  struct Args {
    RoutePageBuilder pageBuilder = {};
    bool barrierDismissible = false;
    std::string barrierLabel = {};
    Color barrierColor{0x80000000};
    Duration transitionDuration = milliseconds(200);
    // None: a linear fade.
    RouteTransitionsBuilder transitionBuilder = {};
    RouteSettings settings = {};
  };
  explicit RawDialogRoute(Args args);
  static std::shared_ptr<RawDialogRoute> make(Args args) {
    return std::make_shared<RawDialogRoute>(std::move(args));
  }

  bool opaque() const override { return false; }
  bool maintainState() const override { return true; }
  bool barrierDismissible() const override { return barrierDismissible_; }
  std::optional<Color> barrierColor() const override { return barrierColor_; }
  Duration transitionDuration() const override { return duration_; }
  WidgetPtr buildPage(BuildContext& context, const AnimationPtr<double>& animation,
                      const AnimationPtr<double>& secondaryAnimation) override;
  WidgetPtr buildTransitions(BuildContext& context, const AnimationPtr<double>& animation,
                             const AnimationPtr<double>& secondaryAnimation,
                             WidgetPtr child) override;

 private:
  RoutePageBuilder pageBuilder_;
  bool barrierDismissible_;
  Color barrierColor_;
  Duration duration_;
  RouteTransitionsBuilder transitionBuilder_;
};

// Pushes a RawDialogRoute on the root navigator; completes with the result it is popped with.
struct GeneralDialogArgs {
  RoutePageBuilder pageBuilder = {};
  bool barrierDismissible = false;
  std::string barrierLabel = {};
  Color barrierColor{0x80000000};
  Duration transitionDuration = milliseconds(200);
  RouteTransitionsBuilder transitionBuilder = {};
  bool useRootNavigator = true;
  RouteSettings routeSettings = {};
};
Future<std::any> showGeneralDialog(BuildContext& context, GeneralDialogArgs args);

// A full-size box that keeps taps from what is below it; a dismissible barrier pops the route
// when tapped.
class ModalBarrier : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Color> color = {};
    bool dismissible = true;
    std::function<void()> onDismiss = {};
  };
  explicit ModalBarrier(Args args);
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
