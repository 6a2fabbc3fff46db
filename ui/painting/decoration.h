#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/painting/paint.h"

namespace ui {

class Canvas;
class Path;

// An optional immutable value behind a shared pointer: copies share it, equality compares the
// values. Decorations hold their gradients this way, so copying a decoration stays cheap.
template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  SharedValue(std::nullopt_t) {}
  SharedValue(T value) : value_(std::make_shared<const T>(std::move(value))) {}
  explicit operator bool() const { return value_ != nullptr; }
  bool has_value() const { return value_ != nullptr; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  const T& value() const { return *value_; }
  void reset() { value_.reset(); }
  bool operator==(const SharedValue& o) const {
    return value_ == o.value_ || (value_ && o.value_ && *value_ == *o.value_);
  }

 private:
  std::shared_ptr<const T> value_;
};

// A shadow cast by a box: the box's shape moved by `offset`, grown by `spreadRadius` and blurred
// by `blurRadius` (a Gaussian of sigma = blurRadius · 0.57735 + 0.5).
struct BoxShadow {
  Color color = colors::kBlack;
  Offset offset;
  double blurRadius = 0;
  double spreadRadius = 0;

  double blurSigma() const;
  bool operator==(const BoxShadow&) const = default;
};
using Shadows = std::vector<BoxShadow>;

BoxShadow lerp(const BoxShadow& a, const BoxShadow& b, double t);
// Pairs shadows by index; an unmatched one fades in or out.
Shadows lerp(const Shadows& a, const Shadows& b, double t);

enum class BorderStyle { none, solid };

// One side of a border.
struct BorderSide {
  Color color = colors::kBlack;
  double width = 1.0;
  BorderStyle style = BorderStyle::solid;

  static constexpr BorderSide none() { return {colors::kBlack, 0, BorderStyle::none}; }
  // The width this side takes from the box (0 when not drawn).
  double strokeWidth() const { return style == BorderStyle::none ? 0 : width; }
  bool operator==(const BorderSide&) const = default;
};

BorderSide lerp(const BorderSide& a, const BorderSide& b, double t);

// A gradient along the line from `begin` to `end` (alignments within the painted box). Outside
// that line the end colours continue.
struct LinearGradient {
  Alignment begin = Alignment::centerLeft();
  Alignment end = Alignment::centerRight();
  std::vector<Color> colors;
  std::vector<double> stops;  // empty: evenly spread

  std::shared_ptr<const LinearGradientShader> createShader(const Rect& rect) const;
  bool operator==(const LinearGradient&) const = default;
};

LinearGradient lerp(const LinearGradient& a, const LinearGradient& b, double t);

enum class BoxShape { rectangle, circle };

// The four sides of a box's border.
struct Border {
  BorderSide top;
  BorderSide right;
  BorderSide bottom;
  BorderSide left;

  static Border all(Color color = colors::kBlack, double width = 1.0,
                    BorderStyle style = BorderStyle::solid) {
    BorderSide s{color, width, style};
    return {s, s, s, s};
  }
  static Border fromBorderSide(const BorderSide& side) { return {side, side, side, side}; }
  static Border symmetric(const BorderSide& vertical = BorderSide::none(),
                          const BorderSide& horizontal = BorderSide::none()) {
    return {horizontal, vertical, horizontal, vertical};
  }

  bool isUniform() const { return top == right && top == bottom && top == left; }
  // The space the border takes on each side.
  EdgeInsets dimensions() const {
    return {left.strokeWidth(), top.strokeWidth(), right.strokeWidth(), bottom.strokeWidth()};
  }
  // Paints the border inside `rect`, following the shape and corner radii.
  void paint(Canvas& canvas, const Rect& rect, BoxShape shape = BoxShape::rectangle,
             const std::optional<BorderRadius>& borderRadius = std::nullopt) const;
  bool operator==(const Border&) const = default;
};

// How to paint a box: shadows, then a colour or gradient, then a border, all following the
// shape (a rectangle with optional corner radii, or a circle). Fields are in the order
// designated initialisers list them.
struct BoxDecoration {
  std::optional<Color> color;
  std::optional<Border> border;
  std::optional<BorderRadius> borderRadius;
  Shadows boxShadow;
  // When set, paints instead of `color`.
  SharedValue<LinearGradient> gradient;
  BoxShape shape = BoxShape::rectangle;

  // The space the border takes (what a Container adds to its padding).
  EdgeInsets padding() const { return border ? border->dimensions() : EdgeInsets{}; }
  // True when `position` (relative to a box of `size`) falls inside the shape.
  bool hitTest(Size size, Offset position) const;
  // The shape's outline for `rect`.
  Path getClipPath(const Rect& rect) const;
  void paint(Canvas& canvas, const Rect& rect) const;
  bool operator==(const BoxDecoration&) const = default;
};

BoxDecoration lerp(const BoxDecoration& a, const BoxDecoration& b, double t);

// Shapes with an outline and a border, as material surfaces, cards and buttons use them.
class ShapeBorder {
 public:
  virtual ~ShapeBorder() = default;
  // The outline of the shape filling `rect`.
  virtual Path getOuterPath(const Rect& rect) const = 0;
  // The outline inside the border.
  virtual Path getInnerPath(const Rect& rect) const = 0;
  // The outline as a rounded rectangle, for shapes that are one (shadows draw faster).
  virtual std::optional<RRect> getOuterRRect(const Rect&) const { return std::nullopt; }
  // The space the border takes on each side.
  virtual EdgeInsets dimensions() const = 0;
  // Draws the border (not the fill).
  virtual void paint(Canvas& canvas, const Rect& rect) const = 0;
  // Value equality, so a widget can tell whether its shape changed.
  virtual bool equals(const ShapeBorder& other) const = 0;
  // The same shape with its border scaled by `t` (for animating between shapes).
  virtual std::shared_ptr<const ShapeBorder> scale(double t) const = 0;
};
using ShapeBorderPtr = std::shared_ptr<const ShapeBorder>;

// A rectangle with rounded corners.
class RoundedRectangleBorder : public ShapeBorder {
 public:
  explicit RoundedRectangleBorder(BorderSide side = BorderSide::none(),
                                  BorderRadius borderRadius = BorderRadius::zero())
      : side_(side), borderRadius_(borderRadius) {}
  const BorderSide& side() const { return side_; }
  const BorderRadius& borderRadius() const { return borderRadius_; }
  Path getOuterPath(const Rect& rect) const override;
  Path getInnerPath(const Rect& rect) const override;
  std::optional<RRect> getOuterRRect(const Rect& rect) const override;
  EdgeInsets dimensions() const override { return EdgeInsets::all(side_.strokeWidth()); }
  void paint(Canvas& canvas, const Rect& rect) const override;
  bool equals(const ShapeBorder& other) const override;
  ShapeBorderPtr scale(double t) const override;

 private:
  BorderSide side_;
  BorderRadius borderRadius_;
};

// A circle centred in the box, as wide as the box's shorter side.
class CircleBorder : public ShapeBorder {
 public:
  explicit CircleBorder(BorderSide side = BorderSide::none()) : side_(side) {}
  const BorderSide& side() const { return side_; }
  Path getOuterPath(const Rect& rect) const override;
  Path getInnerPath(const Rect& rect) const override;
  std::optional<RRect> getOuterRRect(const Rect& rect) const override;
  EdgeInsets dimensions() const override { return EdgeInsets::all(side_.strokeWidth()); }
  void paint(Canvas& canvas, const Rect& rect) const override;
  bool equals(const ShapeBorder& other) const override;
  ShapeBorderPtr scale(double t) const override;

 private:
  BorderSide side_;
};

// A box whose short ends are semicircles (a pill).
class StadiumBorder : public ShapeBorder {
 public:
  explicit StadiumBorder(BorderSide side = BorderSide::none()) : side_(side) {}
  const BorderSide& side() const { return side_; }
  Path getOuterPath(const Rect& rect) const override;
  Path getInnerPath(const Rect& rect) const override;
  std::optional<RRect> getOuterRRect(const Rect& rect) const override;
  EdgeInsets dimensions() const override { return EdgeInsets::all(side_.strokeWidth()); }
  void paint(Canvas& canvas, const Rect& rect) const override;
  bool equals(const ShapeBorder& other) const override;
  ShapeBorderPtr scale(double t) const override;

 private:
  BorderSide side_;
};

// How a shaped surface paints: shadows, a fill and the shape's border.
struct ShapeDecoration {
  std::optional<Color> color;
  SharedValue<LinearGradient> gradient;
  Shadows shadows;
  ShapeBorderPtr shape;

  void paint(Canvas& canvas, const Rect& rect) const;
};

}  // namespace ui
