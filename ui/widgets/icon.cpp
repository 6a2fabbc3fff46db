/*
 * Resolves icon theme data from the nearest IconTheme and draws an icon as a single centered text
 * glyph in a square box. IconTheme::of starts from full defaults, overlays whichever fields the
 * nearest theme sets, and registers the caller to rebuild when that theme changes. Icon::build
 * lets its own size and color win over the theme and fades the color by the theme opacity. It maps
 * MaterialIcons code points through the table before drawing and mirrors the glyph in
 * right-to-left text when the icon asks for it.
 */
#include "ui/widgets/icon.h"

#include <map>
#include <string>

#include "ui/painting/fonts.h"
#include "ui/painting/text_style.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

constexpr double kDefaultIconSize = 24;

}  // namespace

int materialIconsFontCodePoint(int platformCodePoint) {
  // The platform renumbers the Material icons; the font here keeps Google's numbering.
  static const std::map<int, int> kTable = {
      {0xE16A, 0xE5CD},  // close
      {0xE237, 0xE000},  // error
      {0xE1F6, 0xE876},  // done
      {0xE353, 0xE313},  // keyboard_arrow_down
      {0xE093, 0xE5E0},  // arrow_back_ios
      {0xE09C, 0xE5E1},  // arrow_forward_ios
      {0xE092, 0xE5C4},  // arrow_back
  };
  // A code point missing from the table is returned unchanged.
  auto it = kTable.find(platformCodePoint);
  return it == kTable.end() ? platformCodePoint : it->second;
}

IconThemeData IconThemeData::merge(const IconThemeData& other) const {
  // Each field set in other wins and each unset one keeps this object's value, so merging an empty
  // theme returns a copy.
  return {other.color ? other.color : color, other.size ? other.size : size,
          other.opacity ? other.opacity : opacity};
}

IconTheme::IconTheme(Args args)
    : InheritedWidget(std::move(args.key), std::move(args.child)), data_(args.data) {}

IconThemeData IconTheme::of(BuildContext& context) {
  // The platform's fallback: black at 87% opacity, 24 pixels.
  IconThemeData defaults{.color = Color(0xDD000000), .size = kDefaultIconSize, .opacity = 1.0};
  // Since the defaults set all three fields and merge replaces only with set ones, the result
  // always has color, size and opacity.
  const IconTheme* theme = context.dependOnInheritedWidgetOfExactType<IconTheme>();
  return theme ? defaults.merge(theme->data_) : defaults;
}

WidgetPtr IconTheme::merge(BuildContext& context, IconThemeData data, WidgetPtr child) {
  // The new theme is the enclosing one with the set fields of data laid over it.
  return make<IconTheme>({.data = of(context).merge(data), .child = std::move(child)});
}

bool IconTheme::updateShouldNotify(const InheritedWidget& oldWidget) const {
  // Dependents rebuild only when the data actually differs, not on every new IconTheme.
  return static_cast<const IconTheme&>(oldWidget).data_ != data_;
}

Icon::Icon(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}

WidgetPtr Icon::build(BuildContext& context) const {
  IconThemeData theme = IconTheme::of(context);
  double size = args_.size.value_or(theme.size.value_or(kDefaultIconSize));
  // With no icon, an empty square of the resolved size still takes up the icon's space in the
  // layout.
  if (!args_.icon) return make<SizedBox>({.width = size, .height = size});

  Color color = args_.color.value_or(theme.color.value_or(Color(0xDD000000)));
  double opacity = theme.opacity.value_or(1.0);
  // The alpha is scaled and rounded: alpha 200 at opacity 0.5 gives 200 * 0.5 + 0.5 = 100.5,
  // truncated to 100.
  if (opacity < 1.0) color = color.withAlpha(int(color.alpha() * opacity + 0.5));

  const IconData& icon = *args_.icon;
  int codePoint = icon.fontFamily == "MaterialIcons" ? materialIconsFontCodePoint(icon.codePoint)
                                                     : icon.codePoint;
  std::string family =
      icon.fontFamily == "MaterialIcons" ? std::string(kMaterialIconsFamily) : icon.fontFamily;
  TextStyle style{
      .inherit = false, .color = color, .fontSize = size, .height = 1.0, .fontFamily = family};
  WidgetPtr glyph = make<RichText>({
      .text =
          TextSpan{.text = codePointToUtf8(char32_t(codePoint)), .style = style, .children = {}},
      .textAlign = TextAlign::center,
      .textDirection = TextDirection::ltr,
      .softWrap = false,
      .overflow = TextOverflow::visible,
  });
  // The glyph is flipped horizontally about its center only for icons marked to match text
  // direction, and only in right-to-left text.
  if (icon.matchTextDirection && Directionality::of(context) == TextDirection::rtl) {
    glyph = make<Transform>(
        {.transform = Matrix::scaling(-1, 1), .alignment = Alignment::center(), .child = glyph});
  }
  return make<SizedBox>({.width = size, .height = size, .child = make<Center>({.child = glyph})});
}

}  // namespace ui
