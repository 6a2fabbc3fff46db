/*
 * Paints box and shape decorations on a Canvas in a fixed order (shadows, then a colour or
 * gradient fill, then the border) and interpolates every part of them for animation. Most shapes
 * are reduced to a rounded rectangle: a circle to a square with full radii centred in the rect, a
 * stadium to the rect with radii of half its shortest side. Fill, shadows and uniform borders can
 * then all go through RRect drawing. Each lerp blends field by field; a part only one side has
 * either fades from or to transparent, or switches over at t = 0.5.
 */
#include "ui/painting/decoration.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/foundation/lerp.h"
#include "ui/painting/blur.h"
#include "ui/painting/display_list.h"
#include "ui/painting/path.h"

namespace ui {

namespace {

// The rounded rectangle of a box shape: a circle becomes a square rrect with full radii.
RRect shapeRRect(const Rect& rect, BoxShape shape, const std::optional<BorderRadius>& radius) {
  // The circle takes the shorter side, so a 100x40 rect gives a 40x40 square about the same centre
  // with radius 20; any borderRadius is ignored.
  if (shape == BoxShape::circle) {
    double d = rect.size().shortestSide();
    Rect square = Rect::fromCenter(rect.center(), d, d);
    return RRect::fromRectAndRadius(square, Radius::circular(d / 2));
  }
  if (radius) return radius->toRRect(rect);
  return RRect::fromRectAndRadius(rect, Radius::zero());
}

// Each shadow gets its own shape, built from the rect moved by its offset, so `shape` must be able
// to follow a shifted rect rather than reuse one rrect.
void paintShadows(Canvas& canvas, const Shadows& shadows, const std::function<RRect(Rect)>& shape,
                  const Rect& rect) {
  for (const BoxShadow& s : shadows) {
    RRect r = shape(rect.shift(s.offset));
    // A negative spread shrinks the shape by its magnitude: a spread of -3 deflates the rrect by 3
    // on every side.
    r = s.spreadRadius >= 0 ? r.inflate(s.spreadRadius) : r.deflate(-s.spreadRadius);
    canvas.drawBoxShadow(r, s.color, s.blurSigma());
  }
}

// Paints a uniform side around `outer` as the ring between it and its deflation.
void paintUniformRing(Canvas& canvas, const RRect& outer, const BorderSide& side) {
  // A side that is absent or has no width draws nothing, so callers may pass any side.
  if (side.style == BorderStyle::none || side.width <= 0) return;
  canvas.drawDRRect(outer, outer.deflate(side.width), Paint::fill(side.color));
}

}  // namespace

double BoxShadow::blurSigma() const { return convertRadiusToSigma(blurRadius); }

BoxShadow lerp(const BoxShadow& a, const BoxShadow& b, double t) {
  // The blur radius is kept at 0 or more, so a t outside 0..1 never gives a negative blur.
  return {lerp(a.color, b.color, t), lerp(a.offset, b.offset, t),
          std::max(0.0, lerp(a.blurRadius, b.blurRadius, t)),
          lerp(a.spreadRadius, b.spreadRadius, t)};
}

Shadows lerp(const Shadows& a, const Shadows& b, double t) {
  Shadows out;
  // Lists of different lengths are matched by index; with 2 shadows in `a` and 1 in `b`, index 1
  // blends a[1] toward a copy of itself that is transparent with spread 0.
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < a.size() && i < b.size()) {
      out.push_back(lerp(a[i], b[i], t));
    } else if (i < a.size()) {
      BoxShadow s = a[i];
      out.push_back(lerp(s, BoxShadow{s.color.withAlpha(0), s.offset, s.blurRadius, 0}, t));
    } else {
      BoxShadow s = b[i];
      out.push_back(lerp(BoxShadow{s.color.withAlpha(0), s.offset, s.blurRadius, 0}, s, t));
    }
  }
  return out;
}

BorderSide lerp(const BorderSide& a, const BorderSide& b, double t) {
  // Two absent sides stay absent; otherwise the absent one becomes a transparent, zero-width copy
  // of the other's colour, so a border fades and grows in rather than popping.
  if (a.style == BorderStyle::none && b.style == BorderStyle::none) return a;
  BorderSide from = a.style == BorderStyle::none ? BorderSide{b.color.withAlpha(0), 0} : a;
  BorderSide to = b.style == BorderStyle::none ? BorderSide{a.color.withAlpha(0), 0} : b;
  // The result is solid whenever either side is, even at t = 0 from an absent side, where it draws
  // nothing because its width is 0.
  return {lerp(from.color, to.color, t), std::max(0.0, lerp(from.width, to.width, t)),
          BorderStyle::solid};
}

std::shared_ptr<const LinearGradientShader> LinearGradient::createShader(const Rect& rect) const {
  auto shader = std::make_shared<LinearGradientShader>();
  // The begin and end alignments are resolved against the rect given here, so a shader made for
  // one rect is wrong for any other.
  shader->from = begin.withinRect(rect);
  shader->to = end.withinRect(rect);
  shader->colors = colors;
  shader->stops = stops;
  return shader;
}

LinearGradient lerp(const LinearGradient& a, const LinearGradient& b, double t) {
  // Gradients with different colour counts or stops cannot be blended stop by stop, so the result
  // switches from `a` to `b` at t = 0.5.
  if (a.colors.size() != b.colors.size() || a.stops != b.stops) return t < 0.5 ? a : b;
  LinearGradient g{lerp(a.begin, b.begin, t), lerp(a.end, b.end, t), {}, a.stops};
  for (std::size_t i = 0; i < a.colors.size(); ++i) {
    g.colors.push_back(lerp(a.colors[i], b.colors[i], t));
  }
  return g;
}

void Border::paint(Canvas& canvas, const Rect& rect, BoxShape shape,
                   const std::optional<BorderRadius>& borderRadius) const {
  // Only a uniform border follows the shape and radius; the trapezoid path below always draws on
  // the plain rectangle.
  if (isUniform()) {
    if (top.style == BorderStyle::none || top.width <= 0) return;
    paintUniformRing(canvas, shapeRRect(rect, shape, borderRadius), top);
    return;
  }
  // Sides of different colours or widths: each side is a trapezoid meeting its neighbours on
  // the diagonals of the corners.
  auto side = [&canvas](const BorderSide& s, std::vector<Offset> points) {
    if (s.style == BorderStyle::none || s.width <= 0) return;
    Path p;
    p.addPolygon(points, true);
    canvas.drawPath(p, Paint::fill(s.color));
  };
  // Each inner corner is offset by the two sides meeting there, e.g. with left 2 and top 4 the
  // top-left inner corner sits at (left+2, top+4), and both the top and left trapezoids end on it.
  double l = left.strokeWidth();
  double t = top.strokeWidth();
  double r = right.strokeWidth();
  double b = bottom.strokeWidth();
  const Rect& o = rect;
  side(top, {{o.left, o.top}, {o.right, o.top}, {o.right - r, o.top + t}, {o.left + l, o.top + t}});
  side(right, {{o.right, o.top},
               {o.right, o.bottom},
               {o.right - r, o.bottom - b},
               {o.right - r, o.top + t}});
  side(bottom, {{o.right, o.bottom},
                {o.left, o.bottom},
                {o.left + l, o.bottom - b},
                {o.right - r, o.bottom - b}});
  side(left,
       {{o.left, o.bottom}, {o.left, o.top}, {o.left + l, o.top + t}, {o.left + l, o.bottom - b}});
}

bool BoxDecoration::hitTest(Size size, Offset position) const {
  Rect rect = Rect::fromOffsetSize({}, size);
  // A circle hits within half the shortest side of the centre, matching the square that shapeRRect
  // draws.
  if (shape == BoxShape::circle) {
    double radius = size.shortestSide() / 2;
    return (position - rect.center()).distance() <= radius;
  }
  if (!borderRadius || borderRadius->isZero()) return rect.contains(position);
  // Inside the rectangle and, in a corner's square, inside that corner's ellipse.
  if (!rect.contains(position)) return false;
  // The radii are scaled first so corner ellipses fit the rect; the centres below depend on those
  // scaled radii.
  RRect rr = borderRadius->toRRect(rect).scaleRadii();
  auto outside = [&](Radius r, double cx, double cy, bool leftSide, bool topSide) {
    // A corner without a curve cuts nothing away.
    if (r.x <= 0 || r.y <= 0) return false;
    bool inCornerX = leftSide ? position.dx < cx : position.dx > cx;
    bool inCornerY = topSide ? position.dy < cy : position.dy > cy;
    if (!inCornerX || !inCornerY) return false;
    // A point is outside when it lies beyond its corner's ellipse: with a radius of 10 at the
    // top-left of a 100x100 box the centre is (10,10), and (1,1) gives 0.81 + 0.81 = 1.62 > 1, a
    // miss.
    double nx = (position.dx - cx) / r.x;
    double ny = (position.dy - cy) / r.y;
    return nx * nx + ny * ny > 1;
  };
  const Rect& b = rr.rect;
  return !(
      outside(rr.topLeft, b.left + rr.topLeft.x, b.top + rr.topLeft.y, true, true) ||
      outside(rr.topRight, b.right - rr.topRight.x, b.top + rr.topRight.y, false, true) ||
      outside(rr.bottomRight, b.right - rr.bottomRight.x, b.bottom - rr.bottomRight.y, false,
              false) ||
      outside(rr.bottomLeft, b.left + rr.bottomLeft.x, b.bottom - rr.bottomLeft.y, true, false));
}

Path BoxDecoration::getClipPath(const Rect& rect) const {
  Path p;
  p.addRRect(shapeRRect(rect, shape, borderRadius));
  return p;
}

void BoxDecoration::paint(Canvas& canvas, const Rect& rect) const {
  auto shapeOf = [this](Rect r) { return shapeRRect(r, shape, borderRadius); };
  // Step 1: shadows, under everything.
  paintShadows(canvas, boxShadow, shapeOf, rect);
  // Step 2: the fill.
  if (color || gradient) {
    Paint paint;
    if (color) paint.color = *color;
    if (gradient) {
      // With a gradient the colour is set to opaque black, while the shader supplies the colours.
      paint.color = colors::kBlack;
      paint.shader = gradient->createShader(rect);
    }
    RRect r = shapeOf(rect);
    // A circle is drawn as a circle about the square's centre; a rrect with zero radii goes
    // through drawRect.
    if (shape == BoxShape::circle) {
      canvas.drawCircle(r.rect.center(), r.rect.width() / 2, paint);
    } else if (r.isRect()) {
      canvas.drawRect(rect, paint);
    } else {
      canvas.drawRRect(r, paint);
    }
  }
  // Step 3: the border on top.
  if (border) border->paint(canvas, rect, shape, borderRadius);
}

BoxDecoration lerp(const BoxDecoration& a, const BoxDecoration& b, double t) {
  BoxDecoration d;
  if (a.color || b.color) {
    Color from = a.color.value_or(b.color->withAlpha(0));
    Color to = b.color.value_or(a.color->withAlpha(0));
    d.color = lerp(from, to, t);
  }
  // A gradient present on one side only is not faded; it switches over at t = 0.5, as do borders
  // and shape.
  if (a.gradient && b.gradient) {
    d.gradient = lerp(*a.gradient, *b.gradient, t);
  } else {
    d.gradient = t < 0.5 ? a.gradient : b.gradient;
  }
  if (a.border && b.border) {
    d.border = Border{
        lerp(a.border->top, b.border->top, t), lerp(a.border->right, b.border->right, t),
        lerp(a.border->bottom, b.border->bottom, t), lerp(a.border->left, b.border->left, t)};
  } else {
    d.border = t < 0.5 ? a.border : b.border;
  }
  if (a.borderRadius || b.borderRadius) {
    // A missing radius counts as zero, so corners round in from square.
    d.borderRadius = lerp(a.borderRadius.value_or(BorderRadius::zero()),
                          b.borderRadius.value_or(BorderRadius::zero()), t);
  }
  d.boxShadow = lerp(a.boxShadow, b.boxShadow, t);
  d.shape = t < 0.5 ? a.shape : b.shape;
  return d;
}

// Shape borders ----------------------------------------------------------------------------------

namespace {

Path rrectPath(const RRect& r) {
  Path p;
  p.addRRect(r);
  return p;
}

RRect stadiumRRect(const Rect& rect) {
  return RRect::fromRectAndRadius(rect, Radius::circular(rect.size().shortestSide() / 2));
}

RRect circleRRect(const Rect& rect) {
  double d = rect.size().shortestSide();
  return RRect::fromRectAndRadius(Rect::fromCenter(rect.center(), d, d), Radius::circular(d / 2));
}

template <class T>
bool sameAs(const T& self, const ShapeBorder& other, auto equal) {
  // The cast fails for any other border type, so borders of different types never compare equal.
  auto* o = dynamic_cast<const T*>(&other);
  return o && equal(self, *o);
}

BorderSide scaledSide(const BorderSide& s, double t) {
  // Scaling to t <= 0 also turns the side off, so a border scaled to nothing draws no ring even if
  // rounding left a width.
  return {s.color, std::max(0.0, s.width * t), t <= 0 ? BorderStyle::none : s.style};
}

}  // namespace

Path RoundedRectangleBorder::getOuterPath(const Rect& rect) const {
  return rrectPath(borderRadius_.toRRect(rect));
}
Path RoundedRectangleBorder::getInnerPath(const Rect& rect) const {
  return rrectPath(borderRadius_.toRRect(rect).deflate(side_.strokeWidth()));
}
std::optional<RRect> RoundedRectangleBorder::getOuterRRect(const Rect& rect) const {
  return borderRadius_.toRRect(rect);
}
void RoundedRectangleBorder::paint(Canvas& canvas, const Rect& rect) const {
  paintUniformRing(canvas, borderRadius_.toRRect(rect), side_);
}
bool RoundedRectangleBorder::equals(const ShapeBorder& other) const {
  return sameAs(*this, other, [](const RoundedRectangleBorder& a, const RoundedRectangleBorder& b) {
    return a.side_ == b.side_ && a.borderRadius_ == b.borderRadius_;
  });
}
ShapeBorderPtr RoundedRectangleBorder::scale(double t) const {
  BorderRadius r = borderRadius_;
  // Both axes of every corner radius scale by t alongside the side width.
  auto s = [t](Radius x) { return Radius{x.x * t, x.y * t}; };
  return std::make_shared<RoundedRectangleBorder>(
      scaledSide(side_, t),
      BorderRadius{s(r.topLeft), s(r.topRight), s(r.bottomLeft), s(r.bottomRight)});
}

Path CircleBorder::getOuterPath(const Rect& rect) const { return rrectPath(circleRRect(rect)); }
Path CircleBorder::getInnerPath(const Rect& rect) const {
  return rrectPath(circleRRect(rect).deflate(side_.strokeWidth()));
}
std::optional<RRect> CircleBorder::getOuterRRect(const Rect& rect) const {
  return circleRRect(rect);
}
void CircleBorder::paint(Canvas& canvas, const Rect& rect) const {
  paintUniformRing(canvas, circleRRect(rect), side_);
}
bool CircleBorder::equals(const ShapeBorder& other) const {
  return sameAs(*this, other,
                [](const CircleBorder& a, const CircleBorder& b) { return a.side_ == b.side_; });
}
ShapeBorderPtr CircleBorder::scale(double t) const {
  return std::make_shared<CircleBorder>(scaledSide(side_, t));
}

Path StadiumBorder::getOuterPath(const Rect& rect) const { return rrectPath(stadiumRRect(rect)); }
Path StadiumBorder::getInnerPath(const Rect& rect) const {
  return rrectPath(stadiumRRect(rect).deflate(side_.strokeWidth()));
}
std::optional<RRect> StadiumBorder::getOuterRRect(const Rect& rect) const {
  return stadiumRRect(rect);
}
void StadiumBorder::paint(Canvas& canvas, const Rect& rect) const {
  paintUniformRing(canvas, stadiumRRect(rect), side_);
}
bool StadiumBorder::equals(const ShapeBorder& other) const {
  return sameAs(*this, other,
                [](const StadiumBorder& a, const StadiumBorder& b) { return a.side_ == b.side_; });
}
ShapeBorderPtr StadiumBorder::scale(double t) const {
  return std::make_shared<StadiumBorder>(scaledSide(side_, t));
}

void ShapeDecoration::paint(Canvas& canvas, const Rect& rect) const {
  // With no shape the box is a plain rectangle; a shape that has no rrect leaves `outer` empty,
  // and its shadows and fill are drawn from its outer path instead.
  std::optional<RRect> outer =
      shape ? shape->getOuterRRect(rect) : RRect::fromRectAndRadius(rect, {});
  for (const BoxShadow& s : shadows) {
    Rect shifted = rect.shift(s.offset);
    if (outer) {
      // The shifted rect is asked for its rrect again, since a shape's rrect need not simply
      // follow its rect's offset.
      RRect r = shape ? *shape->getOuterRRect(shifted) : RRect::fromRectAndRadius(shifted, {});
      r = s.spreadRadius >= 0 ? r.inflate(s.spreadRadius) : r.deflate(-s.spreadRadius);
      canvas.drawBoxShadow(r, s.color, s.blurSigma());
    } else {
      canvas.drawShadow(shape->getOuterPath(shifted), s.color, s.blurRadius, true);
    }
  }
  if (color || gradient) {
    Paint paint;
    if (color) paint.color = *color;
    if (gradient) paint.shader = gradient->createShader(rect);
    if (outer) {
      canvas.drawRRect(*outer, paint);
    } else {
      canvas.drawPath(shape->getOuterPath(rect), paint);
    }
  }
  // The shape's own paint draws its border last, over the fill.
  if (shape) shape->paint(canvas, rect);
}

}  // namespace ui
