/*
 * Builds the transitions for Material page routes: ordinary pages use SlidePageRoute's
 * transitions, and a full-screen dialog instead rises from the bottom.
 */
#include "ui/material/page.h"

#include "ui/animation/tween.h"
#include "ui/widgets/transitions.h"

namespace ui {

MaterialPageRoute::MaterialPageRoute(Args args)
    : SlidePageRoute({.builder = std::move(args.builder),
                      .settings = std::move(args.settings),
                      .maintainState = args.maintainState}),
      fullscreenDialog_(args.fullscreenDialog) {}

WidgetPtr MaterialPageRoute::buildTransitions(BuildContext& context,
                                              const AnimationPtr<double>& animation,
                                              const AnimationPtr<double>& secondaryAnimation,
                                              WidgetPtr child) {
  if (!fullscreenDialog_) {
    return SlidePageRoute::buildTransitions(context, animation, secondaryAnimation,
                                            std::move(child));
  }
  // The curve differs by direction: linearToEaseOut while the route is pushed and easeInToLinear
  // while it is popped.
  auto curved = CurvedAnimation::make({.parent = animation,
                                       .curve = Curves::linearToEaseOut,
                                       .reverseCurve = Curves::easeInToLinear});
  // Offset {0, 1} is one full child height below its place, so at animation 0 the dialog sits just
  // below the screen, and at 1 it is in place.
  return ui::make<SlideTransition>({
      .position = OffsetTween(Offset{0, 1}, Offset{0, 0}).animate(curved),
      .child = std::move(child),
  });
}

}  // namespace ui
