#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/painting/decoration.h"
#include "ui/painting/paint.h"
#include "ui/painting/text_style.h"
#include "ui/rendering/proxy_box.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// What a piece of material is: the page's canvas, a card, a circle, a button, or an invisible
// layer that only carries ink.
enum class MaterialType { canvas, card, circle, button, transparency };

// The corner radius of each type when no shape is given (card and button 2, others square).
std::optional<double> materialEdgeRadius(MaterialType type);

// A sheet of paper: its colour (from the theme by type when unset), shape, elevation shadow and
// the default text style of what is on it.
class Material : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    MaterialType type = MaterialType::canvas;
    double elevation = 0;
    std::optional<Color> color = {};
    std::optional<Color> shadowColor = {};
    std::optional<TextStyle> textStyle = {};
    std::optional<BorderRadius> borderRadius = {};
    ShapeBorderPtr shape = {};
    Clip clipBehavior = Clip::none;
    WidgetPtr child = {};
  };
  explicit Material(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// A shape lifted to an elevation, drawn with the Material 2 shadow table rather than a light
// model: what Material paints with.
class RenderMaterialShape : public RenderPhysicalShape {
 public:
  RenderMaterialShape(ShapeBorderPtr shape, double elevation, Color color, Color shadowColor,
                      Clip clipBehavior);
  double materialElevation() const { return elevation_; }
  void setMaterialElevation(double elevation);
  void setMaterialShadowColor(Color color);
  void paint(PaintingContext& context, Offset offset) override;

 private:
  double elevation_;
  Color shadowColor_;
};

// The widget of RenderMaterialShape.
class MaterialShape : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    ShapeBorderPtr shape = {};
    double elevation = 0;
    Color color = {};
    Color shadowColor = colors::kBlack;
    Clip clipBehavior = Clip::none;
    WidgetPtr child = {};
  };
  explicit MaterialShape(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  ShapeBorderPtr shape_;
  double elevation_;
  Color color_;
  Color shadowColor_;
  Clip clipBehavior_;
};

}  // namespace ui
