/*
 * Lays out the flexible part of a collapsing app bar from the extents that an enclosing
 * FlexibleSpaceBarSettings publishes each frame. build depends on those settings, so it rebuilds
 * when they change. It turns them into a collapse fraction, then stacks a background, shifted by
 * collapse mode and faded near full collapse, under a title scaled from expandedTitleScale down to
 * 1 and faded with toolbarOpacity. The whole stack is clipped to the bar, and the arithmetic sits
 * in public static helpers that build calls.
 */
#include "ui/material/flexible_space_bar.h"

#include <algorithm>
#include <cmath>

#include "ui/animation/curves.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/layout_builder.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

// The length of collapse over which the background fades out just before the bar is fully
// collapsed.
constexpr double kToolbarHeight = 56;

}  // namespace

FlexibleSpaceBarSettings::FlexibleSpaceBarSettings(Args args)
    : InheritedWidget(args.key, args.child), args_(std::move(args)) {}

// Dependents rebuild only when one of these five values changes; the key and child are not
// compared.
bool FlexibleSpaceBarSettings::updateShouldNotify(const InheritedWidget& oldWidget) const {
  const Args& o = static_cast<const FlexibleSpaceBarSettings&>(oldWidget).args_;
  return o.toolbarOpacity != args_.toolbarOpacity || o.minExtent != args_.minExtent ||
         o.maxExtent != args_.maxExtent || o.currentExtent != args_.currentExtent ||
         o.isScrolledUnder != args_.isScrolledUnder;
}

double FlexibleSpaceBar::collapseFraction(double minExtent, double maxExtent,
                                          double currentExtent) {
  // A delta of 0 or less, meaning no room to collapse, counts as fully collapsed. For example, min
  // 56, max 256 and current 156 give 1 - 100/200 = 0.5, and a current extent above max or below
  // min clamps to 0 or 1.
  double delta = maxExtent - minExtent;
  if (delta <= 0) return 1;
  return std::clamp(1.0 - (currentExtent - minExtent) / delta, 0.0, 1.0);
}

double FlexibleSpaceBar::backgroundTop(CollapseMode mode, double minExtent, double maxExtent,
                                       double currentExtent) {
  switch (mode) {
    case CollapseMode::parallax:
      // For example, max 256 and current 156 put the top at -25, a quarter of the 100 scrolled.
      // When the bar is stretched past max, the top turns positive.
      return -(maxExtent - currentExtent) * 0.25;
    case CollapseMode::pin:
      return -(maxExtent - currentExtent);
    case CollapseMode::none:
      break;
  }
  (void)minExtent;
  return 0;
}

double FlexibleSpaceBar::backgroundOpacity(double minExtent, double maxExtent,
                                           double currentExtent) {
  double delta = maxExtent - minExtent;
  double t = collapseFraction(minExtent, maxExtent, currentExtent);
  // The fade starts when only the last kToolbarHeight of collapse is left. For example, min 56 and
  // max 256 give delta 200 and fadeStart 1 - 56/200 = 0.72, so the background stays opaque up to t
  // 0.72 and then fades through Interval until t 1. A delta of 56 or less starts the fade at t 0.
  double fadeStart = delta > 0 ? std::max(0.0, 1.0 - kToolbarHeight / delta) : 0.0;
  // This keeps an Interval whose start has reached its end from being built, which happens only
  // when delta is infinite.
  if (fadeStart >= 1) return t >= 1 ? 0 : 1;
  return 1.0 - Interval(fadeStart, 1.0).transform(t);
}

WidgetPtr FlexibleSpaceBar::build(BuildContext& context) const {
  const auto* settingsWidget =
      context.dependOnInheritedWidgetOfExactType<FlexibleSpaceBarSettings>();
  // The settings come from the enclosing app bar, and this build needs them.
  assert(settingsWidget && "a FlexibleSpaceBar belongs inside an app bar");
  const FlexibleSpaceBarSettings::Args& s = settingsWidget->args();
  const ThemeData& theme = Theme::of(context);
  double t = collapseFraction(s.minExtent, s.maxExtent, s.currentExtent);

  WidgetList children;
  // Step 1: the background, moved by the collapse mode and faded over the last toolbar height.
  if (args_.background) {
    double opacity = backgroundOpacity(s.minExtent, s.maxExtent, s.currentExtent);
    // The background is at least maxExtent tall, so a bar stretched past max stretches the
    // background too.
    double height = std::max(s.maxExtent, s.currentExtent);
    children.push_back(make<Positioned>({
        .left = 0.0,
        .top = backgroundTop(args_.collapseMode, s.minExtent, s.maxExtent, s.currentExtent),
        .right = 0.0,
        .height = height,
        .child = make<Opacity>({.opacity = opacity, .child = args_.background}),
    }));
  }
  // Step 2: the title, scaled from expandedTitleScale down to 1 at the bottom of the bar.
  if (args_.title) {
    TextStyle titleStyle = theme.primaryTextTheme.titleLarge;
    Color color = titleStyle.effectiveColor();
    // The title fades with the toolbar by scaling its colour's alpha, rounded to the nearest
    // value: alpha 255 at opacity 0.5 gives 128.
    titleStyle.color = color.withAlpha(int(color.alpha() * s.toolbarOpacity + 0.5));
    // Unless centerTitle is set, the title is centred on iOS and macOS and left-aligned elsewhere.
    bool centerTitle = args_.centerTitle.value_or(theme.platform == TargetPlatform::iOS ||
                                                  theme.platform == TargetPlatform::macOS);
    // The scale moves linearly from expandedTitleScale at t 0 to 1 at t 1; with the default 1.5
    // and t 0.5 it is 1.25.
    double scale = args_.expandedTitleScale + (1.0 - args_.expandedTitleScale) * t;
    Alignment alignment = centerTitle ? Alignment::bottomCenter() : Alignment::bottomLeft();
    EdgeInsets padding =
        args_.titlePadding.value_or(EdgeInsets::only(centerTitle ? 0 : 72, 0, 0, 16));
    children.push_back(make<Container>({
        .padding = padding,
        .child = make<Transform>({
            .transform = Matrix::scaling(scale, scale),
            .alignment = alignment,
            .child = make<Align>({
                .alignment = alignment,
                // Laid out at the width that the scale brings back to the bar's width, so a
                // title scaled up wraps where the bar ends.
                .child = make<DefaultTextStyle>({
                    .style = titleStyle,
                    .child = make<LayoutBuilder>({
                        .builder = [scale, alignment, title = args_.title](
                                       BuildContext&, const BoxConstraints& c) -> WidgetPtr {
                          // For example, a maximum width of 300 at scale 1.5 lays the title out
                          // 200 wide, which the scale then draws 300 wide. An unbounded width
                          // stays unbounded.
                          return make<Container>({
                              .alignment = alignment,
                              .width = std::isfinite(c.maxWidth) ? c.maxWidth / scale : kInfinity,
                              .child = title,
                          });
                        },
                    }),
                }),
            }),
        }),
    }));
  }
  // StackFit::expand sizes the background and the title to the bar, and ClipRect hides whatever
  // the parallax or pin offset pushes outside it.
  return make<ClipRect>({.child = make<Stack>({.fit = StackFit::expand, .children = children})});
}

}  // namespace ui
