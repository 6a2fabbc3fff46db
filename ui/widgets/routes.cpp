/*
 * Runs each route's entrance and exit on an AnimationController that install creates: a push plays
 * it forward, a pop plays it in reverse, and once the reverse run is dismissed the navigator
 * finalizes the route. Each route also has a secondary ProxyAnimation, which didChangeNext points
 * at the animation of the route above it. ModalRoute gives the overlay two entries, a barrier and
 * a page, and both hold the route weakly. The page entry builds a ModalScope. Its state registers
 * itself on the route, builds the page once, and rebuilds only the transitions whenever either
 * animation ticks. Status changes on the route rebuild that scope and the barrier.
 */
#include "ui/widgets/routes.h"

#include <cassert>

#include "ui/animation/tween.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/transitions.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TransitionRoute

TransitionRoute::~TransitionRoute() = default;

// Null until install has created the controller.
AnimationPtr<double> TransitionRoute::animation() const { return controller_; }

// Null before install; until didChangeNext attaches a parent, the proxy follows no route.
AnimationPtr<double> TransitionRoute::secondaryAnimation() const { return secondary_; }

void TransitionRoute::install() {
  assert(navigator() && "a route is installed by its navigator");
  // The ticker source is found through the navigator's context, so install needs the navigator to
  // be set first.
  TickerProvider* tickers = navigator()->context().owner()->tickerProvider();
  assert(tickers && "routes animate with the engine's tickers");
  controller_ = AnimationController::make({
      .vsync = tickers,
      .duration = transitionDuration(),
      .reverseDuration = reverseTransitionDuration(),
  });
  secondary_ = ProxyAnimation::make();
  // The listener captures a raw this. dispose clears the subscription before it disposes the
  // controller, so no status reaches a route that is being torn down.
  statusSubscription_ =
      controller_->addStatusListener([this](AnimationStatus s) { onAnimationStatusChanged(s); });
  Route::install();
}

// Returns the future of the forward run, which lets the caller wait for the entrance to finish.
Future<void> TransitionRoute::didPush() { return controller_->forward(); }

// Jumps straight to the upper bound, so a route that is added rather than pushed shows fully in at
// once, with no entrance.
void TransitionRoute::didAdd() { controller_->setValue(controller_->upperBound()); }

// The result is handed over before the exit starts. Returning true does not remove the route.
// Removal waits until the reverse run reaches dismissed, where popping_ sends it to finalizeRoute.
bool TransitionRoute::didPop(std::any result) {
  completePopped(std::move(result));
  popping_ = true;
  controller_->reverse();
  return true;
}

// The popped route stays the parent of the secondary animation. As that route reverses from 1 to
// 0, this route's secondary animation reverses with it, so this page moves back in step.
void TransitionRoute::didPopNext(Route& nextRoute) { didChangeNext(&nextRoute); }

void TransitionRoute::didChangeNext(Route* nextRoute) {
  // Null when the next route is not a TransitionRoute or when there is none; either case detaches
  // the proxy.
  auto* next = dynamic_cast<TransitionRoute*>(nextRoute);
  if (next != nullptr && canTransitionTo(*next)) {
    secondary_->setParent(next->animation());
  } else {
    secondary_->setParent(nullptr);
  }
}

void TransitionRoute::onAnimationStatusChanged(AnimationStatus status) {
  // Once in, an opaque route hides what is below it; while moving, what is below shows.
  if (!overlayEntries().empty()) {
    // For a ModalRoute, the front entry is the barrier, because createOverlayEntries lists it
    // first.
    overlayEntries().front()->setOpaque(status == AnimationStatus::completed && opaque());
  }
  // Requiring popping_ means that only a dismissal which follows didPop removes the route.
  if (status == AnimationStatus::dismissed && popping_ && navigator() != nullptr) {
    navigator()->finalizeRoute(*this);
  }
}

void TransitionRoute::dispose() {
  // The subscription is cleared first, the proxy is then detached from the next route's animation,
  // and only after that is the controller disposed.
  statusSubscription_ = {};
  if (secondary_) secondary_->setParent(nullptr);
  if (controller_) controller_->dispose();
  Route::dispose();
}

// ---------------------------------------------------------------------------------------------
// ModalRoute and its scope

namespace {

// What a page below a modal scope can ask about its route.
class ModalScopeStatus : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    ModalRoute* route = nullptr;
    bool isCurrent = false;
    bool canPop = false;
    WidgetPtr child = {};
  };
  explicit ModalScopeStatus(Args args)
      : InheritedWidget(args.key, args.child),
        route(args.route),
        isCurrent(args.isCurrent),
        canPop(args.canPop) {}
  // Dependents rebuild only when one of these three fields changes; a new child alone does not
  // notify them.
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override {
    const auto& old = static_cast<const ModalScopeStatus&>(oldWidget);
    return old.route != route || old.isCurrent != isCurrent || old.canPop != canPop;
  }
  ModalRoute* route;
  bool isCurrent;
  bool canPop;
};

class ModalScope : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::shared_ptr<ModalRoute> route = {};
  };
  explicit ModalScope(Args args) : StatefulWidget(args.key), route(std::move(args.route)) {}
  std::unique_ptr<StateBase> createState() const override;
  // Shared: the scope may be unmounted after the navigator let go of its route.
  std::shared_ptr<ModalRoute> route;
};

}  // namespace

// Builds a modal route's page once and its transitions on every animation tick.
class ModalScopeState : public State<ModalScope> {
 public:
  // Registering here is what lets changedInternalState and status changes reach this state.
  void initState() override { widget().route->scope_ = this; }
  void dispose() override {
    // Another state may have registered for the same route since; in that case it is left in
    // place.
    if (widget().route->scope_ == this) widget().route->scope_ = nullptr;
  }
  // An empty setState: the rebuild reads isCurrent, canPop and the controller status afresh.
  void routeChanged() { setState(); }
  void pageChanged() {
    // Dropping the cached page makes the next build create a new Builder, so buildPage runs again.
    setState([this] { page_ = nullptr; });
  }

  WidgetPtr build(BuildContext&) override {
    ModalRoute* route = widget().route.get();
    if (!page_) {
      // A widget kept across rebuilds: the transitions rebuild, the page does not.
      page_ = make<RepaintBoundary>({
          .child = make<Builder>({.builder =
                                      [route](BuildContext& context) {
                                        // The lambda captures a raw route pointer; the shared_ptr
                                        // in the scope's widget keeps the route alive while this
                                        // builds.
                                        return route->buildPage(context, route->animation(),
                                                                route->secondaryAnimation());
                                      }}),
      });
    }
    // Transitions must rebuild when either animation ticks. The merge is made again on each build,
    // after didChangeNext may have changed the secondary parent.
    auto animations = std::make_shared<MergedListenable>(
        std::vector<std::shared_ptr<Listenable>>{route->animation(), route->secondaryAnimation()});
    // For example, after didPop the controller runs in reverse, so ignoring is true and the page
    // stops taking taps while it leaves.
    bool popping =
        route->controller() != nullptr && route->controller()->status() == AnimationStatus::reverse;
    return make<ModalScopeStatus>({
        .route = route,
        .isCurrent = route->isCurrent(),
        .canPop = route->navigator() != nullptr && route->navigator()->canPop(),
        .child = make<IgnorePointer>({
            .ignoring = popping,
            .child = make<AnimatedBuilder>({
                .animation = animations,
                .builder =
                    [route](BuildContext& context, const WidgetPtr& child) {
                      // page_ arrives here as the child, so each tick rebuilds only the transition
                      // wrappers and never the page itself.
                      return route->buildTransitions(context, route->animation(),
                                                     route->secondaryAnimation(), child);
                    },
                .child = page_,
            }),
        }),
    });
  }

 private:
  WidgetPtr page_;
};

std::unique_ptr<StateBase> ModalScope::createState() const {
  return std::make_unique<ModalScopeState>();
}

ModalRoute* ModalRoute::of(BuildContext& context) {
  // The dependency makes the caller rebuild whenever updateShouldNotify reports a change. Outside
  // any modal scope this returns null.
  const auto* status = context.dependOnInheritedWidgetOfExactType<ModalScopeStatus>();
  return status ? status->route : nullptr;
}

void ModalRoute::changedInternalState() {
  if (scope_ != nullptr) scope_->pageChanged();
  // The barrier is rebuilt too, because its builder reads barrierColor and barrierDismissible
  // again.
  if (barrierEntry_) barrierEntry_->markNeedsBuild();
}

std::vector<OverlayEntryPtr> ModalRoute::createOverlayEntries() {
  // The entries hold the route weakly: a route outlives its entries only inside the navigator.
  std::weak_ptr<Route> weak = shared_from_this();
  // If the route is gone, the entry builds an empty box instead of failing.
  barrierEntry_ = OverlayEntry::make({.builder = [weak](BuildContext& context) -> WidgetPtr {
    // The locked pointer came from this ModalRoute, so the downcast holds.
    auto route = std::static_pointer_cast<ModalRoute>(weak.lock());
    if (!route) return SizedBox::shrink();
    return route->buildBarrier(context);
  }});
  pageEntry_ = OverlayEntry::make({
      .builder = [weak](BuildContext&) -> WidgetPtr {
        auto route = std::static_pointer_cast<ModalRoute>(weak.lock());
        if (!route) return SizedBox::shrink();
        return make<ModalScope>({.route = route});
      },
      .maintainState = maintainState(),
  });
  // Barrier first, page second; TransitionRoute takes the front entry as the one whose opacity it
  // sets.
  return {barrierEntry_, pageEntry_};
}

WidgetPtr ModalRoute::buildBarrier(BuildContext&) {
  std::optional<Color> color = barrierColor();
  bool dismissible = barrierDismissible();
  NavigatorState* nav = navigator();
  // Dismissing asks the navigator to maybePop, which it may refuse; a null navigator does nothing.
  auto onDismiss = [nav] {
    if (nav != nullptr) nav->maybePop();
  };
  // With no colour, or a fully transparent one, the barrier is built directly and does not listen
  // to the animation.
  if (!color || color->alpha() == 0) {
    return make<ModalBarrier>({.dismissible = dismissible, .onDismiss = onDismiss});
  }
  // The barrier's colour fades in and out with the route.
  AnimationPtr<double> animation = this->animation();
  Color target = *color;
  return make<AnimatedBuilder>({
      .animation = animation,
      .builder = [animation, target, dismissible, onDismiss](BuildContext&,
                                                             const WidgetPtr&) -> WidgetPtr {
        // Scales the alpha by the animation value and adds 0.5 so that the int conversion rounds.
        // For example, alpha 101 at value 0.5 gives 50.5 + 0.5 = 51.
        Color shown = target.withAlpha(int(target.alpha() * animation->value() + 0.5));
        return make<ModalBarrier>(
            {.color = shown, .dismissible = dismissible, .onDismiss = onDismiss});
      },
  });
}

void ModalRoute::onAnimationStatusChanged(AnimationStatus status) {
  // The base runs first and may finalize the route; then the scope rebuilds, which picks up
  // popping and isCurrent.
  TransitionRoute::onAnimationStatusChanged(status);
  if (scope_ != nullptr) scope_->routeChanged();
  // An entry that is not mounted is skipped.
  if (barrierEntry_ && barrierEntry_->mounted()) barrierEntry_->markNeedsBuild();
}

bool PageRoute::canTransitionTo(const TransitionRoute& nextRoute) const {
  // Only another PageRoute moves this page aside. A dialog route fails the cast, so the page stays
  // still beneath it.
  return dynamic_cast<const PageRoute*>(&nextRoute) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Concrete routes

SlidePageRoute::SlidePageRoute(Args args)
    : PageRoute(std::move(args.settings), args.maintainState),
      builder_(std::move(args.builder)),
      duration_(args.transitionDuration) {
  // Checked only in builds where assert is active.
  assert(builder_ && "a page route needs a builder");
}

WidgetPtr SlidePageRoute::buildPage(BuildContext& context, const AnimationPtr<double>&,
                                    const AnimationPtr<double>&) {
  // The animations are ignored, so the page is built once without depending on them.
  return builder_(context);
}

WidgetPtr SlidePageRoute::buildTransitions(BuildContext&, const AnimationPtr<double>& animation,
                                           const AnimationPtr<double>& secondaryAnimation,
                                           WidgetPtr child) {
  // The incoming page slides from the right edge; the page it covers drifts a third of its
  // width to the left.
  auto primary = CurvedAnimation::make({.parent = animation,
                                        .curve = Curves::linearToEaseOut,
                                        .reverseCurve = Curves::easeInToLinear});
  auto secondary = CurvedAnimation::make({.parent = secondaryAnimation,
                                          .curve = Curves::linearToEaseOut,
                                          .reverseCurve = Curves::easeInToLinear});
  // in goes from (1,0) to (0,0) as primary runs 0 to 1; out goes from (0,0) to (-1/3,0) as
  // secondary runs 0 to 1. The reverse curve applies while a run goes backwards.
  auto in = OffsetTween(Offset{1, 0}, Offset{0, 0}).animate(primary);
  auto out = OffsetTween(Offset{0, 0}, Offset{-1.0 / 3.0, 0}).animate(secondary);
  // Nesting the two slides adds their shifts, for a page that is entering while another route
  // covers it.
  return ui::make<SlideTransition>({
      .position = out,
      .child = ui::make<SlideTransition>({.position = in, .child = std::move(child)}),
  });
}

PageRouteBuilder::PageRouteBuilder(Args args)
    : PageRoute(std::move(args.settings), args.maintainState),
      pageBuilder_(std::move(args.pageBuilder)),
      transitionsBuilder_(std::move(args.transitionsBuilder)),
      opaque_(args.opaque),
      duration_(args.transitionDuration) {
  assert(pageBuilder_ && "PageRouteBuilder needs a page builder");
}

WidgetPtr PageRouteBuilder::buildPage(BuildContext& context, const AnimationPtr<double>& animation,
                                      const AnimationPtr<double>& secondaryAnimation) {
  return pageBuilder_(context, animation, secondaryAnimation);
}

WidgetPtr PageRouteBuilder::buildTransitions(BuildContext& context,
                                             const AnimationPtr<double>& animation,
                                             const AnimationPtr<double>& secondaryAnimation,
                                             WidgetPtr child) {
  // With no transitions builder, the page is returned unwrapped.
  if (!transitionsBuilder_) return child;
  return transitionsBuilder_(context, animation, secondaryAnimation, std::move(child));
}

RawDialogRoute::RawDialogRoute(Args args)
    : ModalRoute(std::move(args.settings)),
      pageBuilder_(std::move(args.pageBuilder)),
      barrierDismissible_(args.barrierDismissible),
      barrierColor_(args.barrierColor),
      duration_(args.transitionDuration),
      transitionBuilder_(std::move(args.transitionBuilder)) {
  assert(pageBuilder_ && "a dialog route needs a page builder");
}

WidgetPtr RawDialogRoute::buildPage(BuildContext& context, const AnimationPtr<double>& animation,
                                    const AnimationPtr<double>& secondaryAnimation) {
  return pageBuilder_(context, animation, secondaryAnimation);
}

WidgetPtr RawDialogRoute::buildTransitions(BuildContext& context,
                                           const AnimationPtr<double>& animation,
                                           const AnimationPtr<double>& secondaryAnimation,
                                           WidgetPtr child) {
  if (transitionBuilder_) {
    return transitionBuilder_(context, animation, secondaryAnimation, std::move(child));
  }
  // Default: the page's opacity follows the raw animation, with no curve.
  return ui::make<FadeTransition>({.opacity = animation, .child = std::move(child)});
}

Future<std::any> showGeneralDialog(BuildContext& context, GeneralDialogArgs args) {
  // A label is required only when the barrier is dismissible; a non-dismissible barrier may have
  // an empty label.
  assert((!args.barrierDismissible || !args.barrierLabel.empty()) &&
         "a dismissible barrier needs a label");
  // useRootNavigator chooses which navigator Navigator::of returns, and the dialog is pushed
  // there.
  NavigatorState& navigator = Navigator::of(context, args.useRootNavigator);
  return navigator.push(RawDialogRoute::make({
      .pageBuilder = std::move(args.pageBuilder),
      .barrierDismissible = args.barrierDismissible,
      .barrierLabel = std::move(args.barrierLabel),
      .barrierColor = args.barrierColor,
      .transitionDuration = args.transitionDuration,
      .transitionBuilder = std::move(args.transitionBuilder),
      .settings = std::move(args.routeSettings),
  }));
}

// ---------------------------------------------------------------------------------------------
// ModalBarrier

ModalBarrier::ModalBarrier(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}

WidgetPtr ModalBarrier::build(BuildContext&) const {
  // Copies are captured so that the tap closure does not refer to this widget.
  auto onDismiss = args_.onDismiss;
  bool dismissible = args_.dismissible;
  // Without a colour, an expanding empty box still fills the space that takes the taps.
  WidgetPtr fill = args_.color ? WidgetPtr(make<ColoredBox>({.color = *args_.color}))
                               : WidgetPtr(SizedBox::expand());
  return make<GestureDetector>({
      .onTap =
          [dismissible, onDismiss] {
            // A tap on a non-dismissible barrier is still absorbed, because the behaviour is
            // opaque; it just does nothing.
            if (dismissible && onDismiss) onDismiss();
          },
      .behavior = HitTestBehavior::opaque,
      .child = make<ConstrainedBox>({.constraints = BoxConstraints::expand(), .child = fill}),
  });
}

}  // namespace ui
