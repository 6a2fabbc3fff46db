/*
 * Turns a Material's arguments into a MaterialShape: it wraps the child in a default text style,
 * picks a colour from the theme by type, and picks a shape, either a circle or a rounded rectangle
 * with the type's default radius. RenderMaterialShape hands its base an elevation of 0 and keeps
 * the real elevation in elevation_. Its paint turns that elevation into shadows from
 * kElevationToShadow, and then the base paints the surface over them.
 */
#include "ui/material/material.h"

#include <cmath>

#include "ui/material/shadows.h"
#include "ui/material/theme.h"
#include "ui/painting/display_list.h"
#include "ui/rendering/painting_context.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace ui {

Shadows shadowsForElevation(double elevation, Color shadowColor) {
  // Elevations below 1 have no shadow. Otherwise the elevation is floored, so 3.7 uses the entry
  // for 3 and the table need not list every step.
  if (elevation < 1) return {};
  auto it = kElevationToShadow.upper_bound(int(std::floor(elevation)));
  --it;  // the highest key not above the elevation; key 1 exists, so this is valid
  Shadows shadows = it->second;
  for (BoxShadow& s : shadows) {
    // Keeps the shadow colour's RGB and scales the table's alpha by its opacity, rounding half up.
    // For example, a table alpha of 51 at opacity 0.5 gives 25.5 + 0.5, which truncates to 26.
    s.color = shadowColor.withAlpha(int(s.color.alpha() * shadowColor.opacity() + 0.5));
  }
  return shadows;
}

std::optional<double> materialEdgeRadius(MaterialType type) {
  switch (type) {
    case MaterialType::card:
    case MaterialType::button:
      return 2.0;
    default:
      return std::nullopt;
  }
}

WidgetPtr Material::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  WidgetPtr contents = args_.child;
  if (contents) {
    contents = make<DefaultTextStyle>(
        {.style = args_.textStyle.value_or(theme.textTheme.bodyMedium), .child = contents});
  }
  // A transparency with no shape gets no MaterialShape at all, so its elevation, colour and clip
  // are ignored. With no child it becomes a zero-size box.
  if (args_.type == MaterialType::transparency && !args_.shape) {
    return contents ? contents : SizedBox::shrink();
  }

  // Only canvas, card and transparency have a theme default. A circle or button without a colour
  // trips the assert, and becomes transparent where asserts are compiled out.
  std::optional<Color> color = args_.color;
  if (!color) {
    switch (args_.type) {
      case MaterialType::canvas:
        color = theme.canvasColor;
        break;
      case MaterialType::card:
        color = theme.cardColor;
        break;
      case MaterialType::transparency:
        color = colors::kTransparent;
        break;
      default:
        assert(false && "a circle or button material needs a colour");
        color = colors::kTransparent;
    }
  }
  ShapeBorderPtr shape = args_.shape;
  if (!shape) {
    if (args_.type == MaterialType::circle) {
      shape = std::make_shared<CircleBorder>();
    } else {
      // An explicit borderRadius wins over the type's default. Cards and buttons default to 2, and
      // the other types get square corners.
      BorderRadius radius = args_.borderRadius.value_or(
          BorderRadius::circular(materialEdgeRadius(args_.type).value_or(0)));
      shape = std::make_shared<RoundedRectangleBorder>(BorderSide::none(), radius);
    }
  }
  return make<MaterialShape>({
      .shape = shape,
      .elevation = args_.elevation,
      .color = *color,
      .shadowColor = args_.shadowColor.value_or(theme.shadowColor),
      .clipBehavior = args_.clipBehavior,
      .child = contents,
  });
}

// The base gets an elevation of 0, while elevation_ holds the real value that paint turns into
// shadows.
RenderMaterialShape::RenderMaterialShape(ShapeBorderPtr shape, double elevation, Color color,
                                         Color shadowColor, Clip clipBehavior)
    : RenderPhysicalShape(std::move(shape), 0, color, shadowColor, clipBehavior),
      elevation_(elevation),
      shadowColor_(shadowColor) {}

// A changed elevation only alters the painted shadows, so a repaint suffices and unchanged values
// are skipped.
void RenderMaterialShape::setMaterialElevation(double elevation) {
  if (elevation_ == elevation) return;
  elevation_ = elevation;
  markNeedsPaint();
}

void RenderMaterialShape::setMaterialShadowColor(Color color) {
  if (shadowColor_ == color) return;
  shadowColor_ = color;
  markNeedsPaint();
}

void RenderMaterialShape::paint(PaintingContext& context, Offset offset) {
  Shadows shadows = shadowsForElevation(elevation_, shadowColor_);
  if (!shadows.empty()) {
    Rect rect = Rect::fromOffsetSize(offset, size());
    Canvas& canvas = context.canvas();
    // When the shape has an outer rounded rectangle, each shadow in the table is shifted and
    // spread on it. Other shapes fall back to a single path shadow drawn from the elevation.
    if (auto rrect = shape()->getOuterRRect(rect)) {
      for (const BoxShadow& s : shadows) {
        RRect r = rrect->shift(s.offset).inflate(s.spreadRadius);
        canvas.drawBoxShadow(r, s.color, s.blurSigma());
      }
    } else {
      canvas.drawShadow(shape()->getOuterPath(rect), shadowColor_, elevation_, false);
    }
  }
  // The base paints after the shadows, so the surface covers them.
  RenderPhysicalShape::paint(context, offset);
}

MaterialShape::MaterialShape(Args args)
    : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
      shape_(std::move(args.shape)),
      elevation_(args.elevation),
      color_(args.color),
      shadowColor_(args.shadowColor),
      clipBehavior_(args.clipBehavior) {}

std::unique_ptr<RenderObject> MaterialShape::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderMaterialShape>(shape_, elevation_, color_, shadowColor_,
                                               clipBehavior_);
}

void MaterialShape::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  auto& r = static_cast<RenderMaterialShape&>(renderObject);
  // Every field is pushed on each rebuild; the setters skip unchanged values, so only real changes
  // cause work.
  r.setShape(shape_);
  r.setMaterialElevation(elevation_);
  r.setColor(color_);
  r.setMaterialShadowColor(shadowColor_);
  r.setClipBehavior(clipBehavior_);
}

}  // namespace ui
