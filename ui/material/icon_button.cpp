/*
 * Builds IconButton as an icon sized and coloured through a merged IconTheme, set in a padded box
 * of at least 48 by 48 under an uncontained circular InkWell. BackButton and CloseButton are
 * IconButtons whose press, unless replaced, calls Navigator::maybePop through the build's context.
 */
#include "ui/material/icon_button.h"

#include <algorithm>

#include "ui/material/ink_well.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/navigator.h"

namespace ui {
namespace {

constexpr double kMinInteractiveDimension = 48;
constexpr double kDefaultSplashRadius = 35;

bool isCupertino(TargetPlatform p) {
  return p == TargetPlatform::iOS || p == TargetPlatform::macOS;
}

}  // namespace

WidgetPtr IconButton::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  IconThemeData iconTheme = IconTheme::of(context);
  // The size falls back from the argument to the ambient icon theme to 24, and the same value
  // sizes the box and goes back into the icon theme.
  double size = args_.iconSize.value_or(iconTheme.size.value_or(24));
  // A null onPressed disables the button and selects the disabled colour instead of the icon
  // colour.
  bool enabled = static_cast<bool>(args_.onPressed);
  Color color = enabled ? args_.color.value_or(iconTheme.color.value_or(colors::kBlack))
                        : args_.disabledColor.value_or(theme.disabledColor);
  // The default minimum of 48 on each side means a 24 icon with padding 8 all round, 40 in total,
  // still gets a 48 box.
  BoxConstraints constraints = args_.constraints.value_or(
      BoxConstraints{kMinInteractiveDimension, kInfinity, kMinInteractiveDimension, kInfinity});
  WidgetPtr result = make<ConstrainedBox>({
      .constraints = constraints,
      .child = make<Padding>({
          .padding = args_.padding,
          .child = make<SizedBox>({
              .width = size,
              .height = size,
              .child = make<Align>({
                  .alignment = args_.alignment,
                  .child = make<IconTheme>({
                      .data = iconTheme.merge(IconThemeData{.color = color, .size = size}),
                      .child = args_.icon,
                  }),
              }),
          }),
      }),
  });
  // For example, size 24 with padding 8 all round gives (24 + 16) * 0.7 = 28, which is below 35,
  // so the splash radius is 35.
  double radius = args_.splashRadius.value_or(
      std::max(kDefaultSplashRadius,
               (size + std::min(args_.padding.horizontal(), args_.padding.vertical())) * 0.7));
  return make<InkWell>({
      .onTap = args_.onPressed,
      .highlightShape = BoxHighlightShape::circle,
      .containedInkWell = false,
      .radius = radius,
      .child = result,
  });
}

WidgetPtr BackButton::build(BuildContext& context) const {
  bool cupertino = isCupertino(Theme::of(context).platform);
  std::function<void()> onPressed = args_.onPressed;
  if (!onPressed) {
    // The default handler captures this build's context by pointer and pops through it when
    // pressed.
    BuildContext* ctx = &context;
    onPressed = [ctx] { Navigator::maybePop(*ctx); };
  }
  return make<IconButton>({
      .color = args_.color,
      .onPressed = onPressed,
      .tooltip = "Back",
      .icon = make<Icon>(
          {.icon = IconData{.codePoint = cupertino ? 0xE093 : 0xE092, .matchTextDirection = true}}),
  });
}

// This builds the same structure as BackButton, but with a fixed icon that does not depend on the
// platform.
WidgetPtr CloseButton::build(BuildContext& context) const {
  std::function<void()> onPressed = args_.onPressed;
  if (!onPressed) {
    BuildContext* ctx = &context;
    onPressed = [ctx] { Navigator::maybePop(*ctx); };
  }
  return make<IconButton>({
      .color = args_.color,
      .onPressed = onPressed,
      .tooltip = "Close",
      .icon = make<Icon>({.icon = IconData{.codePoint = 0xE16A}}),
  });
}

}  // namespace ui
