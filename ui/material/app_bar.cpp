/*
 * Builds the material app bar and its sliver form. AppBar::build resolves each setting from its
 * own arguments, then the AppBarTheme, then a theme-derived default. It lays out leading, title
 * and actions with navigationToolbar, and wraps them in a clip, safe area, optional flexible space
 * and a Material. SliverAppBar computes collapsed and expanded heights and hands them to a
 * SliverAppBarDelegate. On each scroll offset, the delegate rebuilds an AppBar at the current
 * extent, with its opacity and elevation, under FlexibleSpaceBarSettings.
 */
#include "ui/material/app_bar.h"

#include <algorithm>

#include "ui/material/flexible_space_bar.h"
#include "ui/material/icon_button.h"
#include "ui/material/material.h"
#include "ui/material/page.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/routes.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

// Default leading slot width, used when no leadingWidth is given.
constexpr double kLeadingWidth = 56;
// Default gap between the title and the leading slot or actions.
constexpr double kMiddleSpacing = 16;
// Width reserved per action when placing the title; the actions row itself is sized by its
// children.
constexpr double kActionWidth = 48;

// These platforms centre the title by default when there are fewer than two actions.
bool isCupertino(TargetPlatform p) {
  return p == TargetPlatform::iOS || p == TargetPlatform::macOS;
}

// Leading at the start, actions at the end, the title between them: after the leading slot, or
// centred on the whole bar and kept clear of both ends (actions counted 48 wide each).
WidgetPtr navigationToolbar(WidgetPtr leading, double leadingWidth, WidgetPtr middle,
                            WidgetPtr trailing, int trailingCount, bool centerMiddle,
                            double middleSpacing) {
  WidgetList children;
  // Without a leading widget, no width is reserved for it, so the title starts at the bar's edge
  // plus the spacing.
  double start = leading ? leadingWidth : 0;
  if (leading) {
    children.push_back(make<Positioned>(
        {.left = 0.0, .top = 0.0, .bottom = 0.0, .width = leadingWidth, .child = leading}));
  }
  if (middle) {
    // Example: leading 56 wide and 3 actions give end 144; centred, side = max(56, 144) + 16 = 160
    // on both sides; otherwise left 72 and right 160.
    double end = trailingCount * kActionWidth;
    if (centerMiddle) {
      double side = std::max(start, end) + middleSpacing;
      children.push_back(make<Positioned>({.left = side,
                                           .top = 0.0,
                                           .right = side,
                                           .bottom = 0.0,
                                           .child = make<Center>({.child = middle})}));
    } else {
      children.push_back(make<Positioned>({
          .left = start + middleSpacing,
          .top = 0.0,
          .right = end + middleSpacing,
          .bottom = 0.0,
          .child = make<Align>({.alignment = Alignment::centerLeft(), .child = middle}),
      }));
    }
  }
  if (trailing) {
    // Actions are pinned to the right edge at their own width, while the title only reserves
    // trailingCount times 48.
    children.push_back(
        make<Positioned>({.top = 0.0, .right = 0.0, .bottom = 0.0, .child = trailing}));
  }
  return make<Stack>({.children = children});
}

// The delegate of SliverAppBar: an AppBar at the header's current extent, with the settings the
// FlexibleSpaceBar inside it reads.
class SliverAppBarDelegate : public SliverPersistentHeaderDelegate {
 public:
  // minExtent and maxExtent already include topPadding, as computed by SliverAppBar::build.
  SliverAppBarDelegate(SliverAppBar::Args args, double topPadding, double minExtent,
                       double maxExtent)
      : args_(std::move(args)), topPadding_(topPadding), min_(minExtent), max_(maxExtent) {}
  double minExtent() const override { return min_; }
  double maxExtent() const override { return max_; }

  WidgetPtr build(BuildContext& context, double shrinkOffset, bool overlapsContent) const override {
    (void)context;
    // Example: min 80, max 224, shrinkOffset 100 gives extent 124; from shrinkOffset 144 onwards
    // it stays at 80.
    double currentExtent = std::max(min_, max_ - shrinkOffset);
    double visibleMainHeight = max_ - shrinkOffset - topPadding_;
    // A pinned bar counts as scrolled under only once it has fully collapsed and content moves
    // beneath it; forceElevated or overlapsContent set it at any offset.
    bool scrolledUnder =
        overlapsContent || args_.forceElevated || (args_.pinned && shrinkOffset > max_ - min_);
    // Example: max 224, topPadding 24, shrinkOffset 190 leaves 10 visible, so a 56 high toolbar
    // gets opacity 10 / 56, about 0.18. Pinned bars never fade.
    double toolbarOpacity =
        args_.pinned ? 1.0 : std::clamp(visibleMainHeight / args_.toolbarHeight, 0.0, 1.0);
    std::optional<double> elevation = args_.elevation;
    // The bar paints in a layer of its own: when the content scrolls beneath a pinned bar, the
    // bar is drawn again around it, and, kept still, comes from its raster.
    WidgetPtr bar = make<SizedBox>({
        .height = currentExtent,
        .child = make<AppBar>({
            .leading = args_.leading,
            .automaticallyImplyLeading = args_.automaticallyImplyLeading,
            .title = args_.title,
            .actions = args_.actions,
            .flexibleSpace = args_.flexibleSpace,
            .elevation = scrolledUnder ? elevation : std::optional<double>(0.0),
            .shadowColor = args_.shadowColor,
            .shape = args_.shape,
            .backgroundColor = args_.backgroundColor,
            .foregroundColor = args_.foregroundColor,
            .iconTheme = args_.iconTheme,
            .actionsIconTheme = args_.actionsIconTheme,
            .primary = topPadding_ > 0,
            .centerTitle = args_.centerTitle,
            .titleSpacing = args_.titleSpacing,
            .toolbarOpacity = toolbarOpacity,
            .toolbarHeight = args_.toolbarHeight,
            .leadingWidth = args_.leadingWidth,
            .toolbarTextStyle = args_.toolbarTextStyle,
            .titleTextStyle = args_.titleTextStyle,
        }),
    });
    // The settings carry the same extents and opacity the AppBar was built with, for any
    // FlexibleSpaceBar below to read.
    return make<FlexibleSpaceBarSettings>({
        .toolbarOpacity = toolbarOpacity,
        .minExtent = min_,
        .maxExtent = max_,
        .currentExtent = currentExtent,
        .isScrolledUnder = scrolledUnder,
        .child = make<RepaintBoundary>({.child = std::move(bar)}),
    });
  }

 private:
  SliverAppBar::Args args_;
  double topPadding_;
  double min_;
  double max_;
};

}  // namespace

WidgetPtr AppBar::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppBarTheme& barTheme = theme.appBarTheme;
  bool light = theme.colorScheme.brightness == Brightness::light;
  ModalRoute* route = ModalRoute::of(context);
  // A back or close button is implied when the route is not the first, or when it handles the pop
  // itself.
  bool canPop = route != nullptr && (!route->isFirst() || route->willHandlePopInternally());
  auto* pageRoute = dynamic_cast<MaterialPageRoute*>(route);
  bool fullscreenDialog = pageRoute != nullptr && pageRoute->fullscreenDialog();

  // Each colour falls back in order: argument, bar theme, then the primary colours in light mode
  // or the surface colours in dark mode.
  Color background = args_.backgroundColor.value_or(barTheme.backgroundColor.value_or(
      light ? theme.colorScheme.primary : theme.colorScheme.surface));
  Color foreground = args_.foregroundColor.value_or(barTheme.foregroundColor.value_or(
      light ? theme.colorScheme.onPrimary : theme.colorScheme.onSurface));
  // Elevation defaults to 4 when neither the argument nor the theme gives one.
  double elevation = args_.elevation.value_or(barTheme.elevation.value_or(4));
  Color shadowColor = args_.shadowColor.value_or(barTheme.shadowColor.value_or(colors::kBlack));
  IconThemeData iconTheme = args_.iconTheme.value_or(
      barTheme.iconTheme.value_or(IconThemeData{.color = foreground, .size = 24}));
  // An explicit foregroundColor recolours the icons even if the theme supplies an icon theme,
  // unless an iconTheme argument is given.
  if (args_.foregroundColor && !args_.iconTheme) iconTheme.color = foreground;
  IconThemeData actionsIconTheme =
      args_.actionsIconTheme.value_or(barTheme.actionsIconTheme.value_or(iconTheme));
  TextStyle toolbarTextStyle = args_.toolbarTextStyle.value_or(barTheme.toolbarTextStyle.value_or(
      theme.textTheme.bodyMedium.copyWith(TextStyle{.color = foreground})));
  TextStyle titleTextStyle = args_.titleTextStyle.value_or(barTheme.titleTextStyle.value_or(
      theme.textTheme.titleLarge.copyWith(TextStyle{.color = foreground})));
  // Example: alpha 255 at toolbarOpacity 0.5 gives int(127.5 + 0.5) = 128.
  if (args_.toolbarOpacity != 1) {
    Color c = titleTextStyle.effectiveColor();
    titleTextStyle.color = c.withAlpha(int(c.alpha() * args_.toolbarOpacity + 0.5));
  }
  // An explicit false is kept; only an absent setting falls back to the platform default.
  bool centerTitle = args_.centerTitle.value_or(
      barTheme.centerTitle.value_or(isCupertino(theme.platform) && args_.actions.size() < 2));
  double toolbarHeight =
      args_.toolbarHeight.value_or(barTheme.toolbarHeight.value_or(kToolbarHeight));

  // Step 1: the leading slot, implied from the route when not given.
  WidgetPtr leading = args_.leading;
  if (!leading && args_.automaticallyImplyLeading && canPop) {
    // A fullscreen dialog route gets a close button; any other route a back button.
    leading = fullscreenDialog ? WidgetPtr(make<CloseButton>({})) : WidgetPtr(make<BackButton>({}));
  }
  // Step 2: the title, on one line with an ellipsis.
  WidgetPtr title;
  if (args_.title) {
    title = make<DefaultTextStyle>({.style = titleTextStyle,
                                    .softWrap = false,
                                    .overflow = TextOverflow::ellipsis,
                                    .child = args_.title});
  }
  // Step 3: the actions, in a row as tall as the toolbar.
  WidgetPtr actions;
  if (!args_.actions.empty()) {
    actions = make<IconTheme>({
        .data = actionsIconTheme,
        .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                            .crossAxisAlignment = CrossAxisAlignment::stretch,
                            .children = args_.actions}),
    });
  }
  // The title reserves space for every action, 48 each, whatever the actions' real width.
  WidgetPtr toolbar = navigationToolbar(leading, args_.leadingWidth.value_or(kLeadingWidth), title,
                                        actions, int(args_.actions.size()), centerTitle,
                                        args_.titleSpacing.value_or(kMiddleSpacing));
  // A floating bar that is sliding away fades its toolbar out with it.
  if (args_.toolbarOpacity < 1) {
    // The toolbar is clamped here, while the title colour above scales by the raw value.
    toolbar =
        make<Opacity>({.opacity = std::clamp(args_.toolbarOpacity, 0.0, 1.0), .child = toolbar});
  }
  WidgetPtr bar = make<ClipRect>({
      .child = make<SizedBox>({
          .height = toolbarHeight,
          .child = make<IconTheme>({
              .data = iconTheme,
              .child = make<DefaultTextStyle>({.style = toolbarTextStyle, .child = toolbar}),
          }),
      }),
  });
  // Only the top inset is applied; the bottom inset stays with the page.
  if (args_.primary) bar = make<SafeArea>({.bottom = false, .child = bar});
  bar = make<Align>({.alignment = Alignment::topCenter(), .child = bar});
  if (args_.flexibleSpace) {
    // The flexible space fills the whole bar behind the toolbar, which stays aligned to the top.
    bar = make<Stack>({.fit = StackFit::expand, .children = {args_.flexibleSpace, bar}});
  }
  // Step 4: the material, as tall as the toolbar plus the status bar unless told otherwise.
  double topPadding = args_.primary ? MediaQuery::of(context).padding.top : 0;
  // The status bar padding is added to the height, so the Material paints behind the status bar
  // while SafeArea pushes the toolbar below it.
  return make<SizedBox>({
      .height = toolbarHeight + topPadding,
      .child = make<Material>({
          .type = MaterialType::canvas,
          .elevation = elevation,
          .color = background,
          .shadowColor = shadowColor,
          .shape = args_.shape,
          .child = bar,
      }),
  });
}

WidgetPtr SliverAppBar::build(BuildContext& context) const {
  double topPadding = args_.primary ? MediaQuery::of(context).padding.top : 0;
  // Example: toolbarHeight 56, expandedHeight 200, topPadding 24 give collapsed 80 and expanded
  // 224.
  double collapsed = args_.collapsedHeight.value_or(args_.toolbarHeight) + topPadding;
  // The max keeps the expanded height from falling below the collapsed one, so the header never
  // has to grow as it shrinks.
  double expanded =
      std::max(topPadding + args_.expandedHeight.value_or(args_.toolbarHeight), collapsed);
  return make<SliverPersistentHeader>({
      .delegate = std::make_shared<SliverAppBarDelegate>(args_, topPadding, collapsed, expanded),
      .pinned = args_.pinned,
      .floating = args_.floating,
  });
}

}  // namespace ui
