#include "ui/material/list_tile.h"

#include <algorithm>

#include "ui/material/colors.h"
#include "ui/material/ink_well.h"
#include "ui/material/theme.h"
#include "ui/rendering/box_container.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/render_object_widget.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

// What decides the geometry of a tile inside its content padding.
struct TileGeometry {
  bool hasLeading = false;
  bool hasSubtitle = false;
  bool hasTrailing = false;
  bool isThreeLine = false;
  bool dense = false;
  double horizontalTitleGap = 16;
  double minVerticalPadding = 4;
  double minLeadingWidth = 40;
  TextDirection textDirection = TextDirection::ltr;
  bool operator==(const TileGeometry&) const = default;

  // The least height of a tile of this many lines (the content padding comes on top).
  double defaultHeight() const {
    if (isThreeLine) return dense ? 76 : 88;
    if (hasSubtitle) return dense ? 64 : 72;
    return dense ? 48 : 56;
  }
};

// Lays out a tile's leading widget, title, subtitle and trailing widget (children in that order,
// the absent ones left out): the title and subtitle on the baselines that the tile's line count
// prescribes, the leading and trailing widgets beside them.
class RenderListTile : public RenderBoxContainer<ContainerBoxParentData> {
 public:
  explicit RenderListTile(TileGeometry geometry) : geometry_(geometry) {}

  void setGeometry(const TileGeometry& geometry) {
    if (geometry == geometry_) return;
    geometry_ = geometry;
    markNeedsLayout();
  }

  void paint(PaintingContext& context, Offset offset) override { defaultPaint(context, offset); }

 protected:
  void performLayout() override { setSize(computeLayout(constraints(), /*dry=*/false)); }
  Size computeDryLayout(const BoxConstraints& c) const override { return computeLayout(c, true); }

  double computeMinIntrinsicWidth(double height) const override {
    return intrinsicWidth(height,
                          [](RenderBox* c, double h) { return c->getMinIntrinsicWidth(h); });
  }
  double computeMaxIntrinsicWidth(double height) const override {
    return intrinsicWidth(height,
                          [](RenderBox* c, double h) { return c->getMaxIntrinsicWidth(h); });
  }
  double computeMinIntrinsicHeight(double width) const override {
    double lines = title()->getMinIntrinsicHeight(width);
    if (subtitle()) lines += subtitle()->getMinIntrinsicHeight(width);
    return std::max(geometry_.defaultHeight(), lines);
  }
  double computeMaxIntrinsicHeight(double width) const override {
    return computeMinIntrinsicHeight(width);
  }
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override {
    auto d = title()->getDistanceToBaseline(baseline, true);
    if (!d) return std::nullopt;
    return childOffset(title()).dy + *d;
  }
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    return defaultHitTestChildren(result, position);
  }

 private:
  RenderBox* leading() const { return geometry_.hasLeading ? firstChild() : nullptr; }
  RenderBox* title() const {
    return geometry_.hasLeading ? childAfter(firstChild()) : firstChild();
  }
  RenderBox* subtitle() const { return geometry_.hasSubtitle ? childAfter(title()) : nullptr; }
  RenderBox* trailing() const { return geometry_.hasTrailing ? lastChild() : nullptr; }

  template <class Intrinsic>
  double intrinsicWidth(double height, Intrinsic intrinsic) const {
    double width =
        std::max(intrinsic(title(), height), subtitle() ? intrinsic(subtitle(), height) : 0.0);
    if (leading()) {
      width += std::max(intrinsic(leading(), height), geometry_.minLeadingWidth) +
               geometry_.horizontalTitleGap;
    }
    if (trailing()) width += intrinsic(trailing(), height);
    return width;
  }

  // Sizes the tile for `c`; unless `dry`, also lays the children out and places them. A dry
  // layout has no baselines to go by: a tile with a subtitle takes its default height unless
  // the title and subtitle stacked between the minimum paddings need more.
  Size computeLayout(const BoxConstraints& c, bool dry) const {
    const TileGeometry& g = geometry_;
    auto layoutChild = [dry](RenderBox* child, const BoxConstraints& constraints) -> Size {
      if (!child) return Size::zero();
      if (dry) return child->getDryLayout(constraints);
      child->layout(constraints, /*parentUsesSize=*/true);
      return child->size();
    };

    // 1. The leading and trailing widgets, no taller than a one-line tile.
    const BoxConstraints loose = c.loosen();
    const BoxConstraints iconConstraints =
        loose.enforce(BoxConstraints{0, kInfinity, 0, g.dense ? 48.0 : 56.0});
    const double tileWidth = loose.maxWidth;
    const Size leadingSize = layoutChild(leading(), iconConstraints);
    const Size trailingSize = layoutChild(trailing(), iconConstraints);

    // 2. The title and subtitle in the width between them.
    const double titleStart =
        leading() ? std::max(g.minLeadingWidth, leadingSize.width) + g.horizontalTitleGap : 0.0;
    const double trailingWidth =
        trailing() ? std::max(trailingSize.width + g.horizontalTitleGap, 32.0) : 0.0;
    const BoxConstraints textConstraints =
        loose.tighten(std::max(0.0, tileWidth - titleStart - trailingWidth));
    const Size titleSize = layoutChild(title(), textConstraints);
    const Size subtitleSize = layoutChild(subtitle(), textConstraints);

    // 3. The height and the lines' tops: one line is centred; two and three lines sit on their
    //    baselines, pushed apart when they overlap and stacked when they do not fit.
    const double pad = g.minVerticalPadding;
    double tileHeight = g.defaultHeight();
    double titleY = 0;
    double subtitleY = 0;
    if (!g.hasSubtitle) {
      tileHeight = std::max(tileHeight, titleSize.height + 2 * pad);
      titleY = (tileHeight - titleSize.height) / 2;
    } else if (dry) {
      tileHeight = std::max(tileHeight, titleSize.height + subtitleSize.height + 2 * pad);
    } else {
      const bool twoLine = !g.isThreeLine;
      const double titleBaseline = twoLine ? (g.dense ? 28 : 32) : (g.dense ? 22 : 28);
      const double subtitleBaseline = twoLine ? (g.dense ? 48 : 52) : (g.dense ? 42 : 48);
      titleY = titleBaseline - *title()->getDistanceToBaseline(TextBaseline::alphabetic);
      subtitleY = subtitleBaseline - *subtitle()->getDistanceToBaseline(TextBaseline::alphabetic);
      const double overlap = titleY + titleSize.height - subtitleY;
      if (overlap > 0) {
        titleY -= overlap / 2;
        subtitleY += overlap / 2;
      }
      if (titleY < pad || subtitleY + subtitleSize.height + pad > tileHeight) {
        tileHeight = titleSize.height + subtitleSize.height + 2 * pad;
        titleY = pad;
        subtitleY = titleSize.height + pad;
      }
    }
    const Size size = c.constrain({tileWidth, tileHeight});
    if (dry) return size;

    // 4. The leading and trailing widgets: 16 from the top on a tall tile; on a shorter one the
    //    trailing widget is centred and the leading one too, but never more than 16 down.
    double leadingY = 16;
    double trailingY = 16;
    if (tileHeight <= 72) {
      leadingY = std::min((tileHeight - leadingSize.height) / 2, 16.0);
      trailingY = (tileHeight - trailingSize.height) / 2;
    }
    const bool rtl = g.textDirection == TextDirection::rtl;
    auto place = [&](RenderBox* child, double start, double width, double y) {
      if (child) setChildOffset(child, {rtl ? tileWidth - start - width : start, y});
    };
    place(leading(), 0, leadingSize.width, leadingY);
    place(title(), titleStart, titleSize.width, titleY);
    place(subtitle(), titleStart, subtitleSize.width, subtitleY);
    place(trailing(), tileWidth - trailingSize.width, trailingSize.width, trailingY);
    return size;
  }

  TileGeometry geometry_;
};

class ListTileLayout : public MultiChildRenderObjectWidget {
 public:
  ListTileLayout(TileGeometry geometry, WidgetList children)
      : MultiChildRenderObjectWidget(nullptr, std::move(children)), geometry_(geometry) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override {
    return std::make_unique<RenderListTile>(withDirection(context));
  }
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override {
    static_cast<RenderListTile&>(renderObject).setGeometry(withDirection(context));
  }

 private:
  TileGeometry withDirection(BuildContext& context) const {
    TileGeometry g = geometry_;
    g.textDirection = Directionality::of(context);
    return g;
  }
  TileGeometry geometry_;
};

}  // namespace

WidgetPtr ListTile::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  Color selected = args_.selectedColor.value_or(theme.colorScheme.primary);
  std::optional<Color> iconColor = !args_.enabled   ? theme.disabledColor
                                   : args_.selected ? selected
                                                    : args_.iconColor.value_or(Colors::black45);
  std::optional<Color> textColor = !args_.enabled   ? std::optional<Color>(theme.disabledColor)
                                   : args_.selected ? std::optional<Color>(selected)
                                                    : args_.textColor;
  TextStyle titleStyle = theme.textTheme.titleMedium;
  if (args_.dense) titleStyle.fontSize = 13;
  if (textColor) titleStyle.color = textColor;
  TextStyle subtitleStyle = theme.textTheme.bodyMedium;
  subtitleStyle.color = textColor ? textColor : theme.textTheme.bodySmall.color;

  // The children in the layout's order: leading, title (an empty box when there is none),
  // subtitle, trailing.
  WidgetList children;
  if (args_.leading) {
    children.push_back(
        make<IconTheme>({.data = IconThemeData{.color = iconColor}, .child = args_.leading}));
  }
  children.push_back(make<DefaultTextStyle>(
      {.style = titleStyle, .child = args_.title ? args_.title : SizedBox::shrink()}));
  if (args_.subtitle) {
    children.push_back(make<DefaultTextStyle>({.style = subtitleStyle, .child = args_.subtitle}));
  }
  if (args_.trailing) {
    children.push_back(
        make<IconTheme>({.data = IconThemeData{.color = iconColor}, .child = args_.trailing}));
  }
  TileGeometry geometry{
      .hasLeading = args_.leading != nullptr,
      .hasSubtitle = args_.subtitle != nullptr,
      .hasTrailing = args_.trailing != nullptr,
      .isThreeLine = args_.isThreeLine,
      .dense = args_.dense,
      .horizontalTitleGap = args_.horizontalTitleGap,
      .minVerticalPadding = args_.minVerticalPadding,
      .minLeadingWidth = args_.minLeadingWidth,
  };
  // The content padding goes around the lines; the minimum heights apply inside it.
  WidgetPtr tile = make<Container>({
      .padding = args_.contentPadding.value_or(EdgeInsets::symmetric(16, 0)),
      .color = args_.tileColor,
      .child = std::make_shared<const ListTileLayout>(geometry, std::move(children)),
  });
  if (!args_.enabled || !args_.onTap) return tile;
  return make<InkWell>({.onTap = args_.onTap, .child = tile});
}

}  // namespace ui
