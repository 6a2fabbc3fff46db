/*
 * Value types for 2-D layout in logical pixels: points and displacements, sizes, rectangles stored
 * by their edges, corner radii, rounded rectangles, per-side insets and alignments in the -1..1
 * range. They combine by plain arithmetic: insets deflate or inflate rects and sizes, a
 * BorderRadius resolves against a Rect into an RRect, and an Alignment maps into a size or rect to
 * place a child. Every type compares member-wise through a defaulted ==, and Offset, Size and Rect
 * stream a readable form.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace ui {

// Marks an unbounded extent, as in Size::infinite().
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A point or a displacement in logical pixels.
struct Offset {
  double dx = 0;
  double dy = 0;

  static constexpr Offset zero() { return {0, 0}; }
  // Euclidean length via std::hypot: Offset{3, 4}.distance() is 5.
  double distance() const { return std::hypot(dx, dy); }
  constexpr Offset operator+(Offset o) const { return {dx + o.dx, dy + o.dy}; }
  constexpr Offset operator-(Offset o) const { return {dx - o.dx, dy - o.dy}; }
  constexpr Offset operator-() const { return {-dx, -dy}; }
  constexpr Offset operator*(double s) const { return {dx * s, dy * s}; }
  constexpr Offset operator/(double s) const { return {dx / s, dy / s}; }
  Offset& operator+=(Offset o) { return *this = *this + o; }
  constexpr bool operator==(const Offset&) const = default;
};

// A width and a height in logical pixels.
struct Size {
  double width = 0;
  double height = 0;

  static constexpr Size zero() { return {0, 0}; }
  static constexpr Size square(double side) { return {side, side}; }
  static constexpr Size infinite() { return {kInfinity, kInfinity}; }
  // A zero or negative side on either axis makes the size empty, so Size{10, -1} is empty.
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  double shortestSide() const { return std::min(std::abs(width), std::abs(height)); }
  double longestSide() const { return std::max(std::abs(width), std::abs(height)); }
  // A zero height yields 0 instead of dividing: Size{16, 9} gives about 1.78, Size{16, 0} gives 0.
  double aspectRatio() const { return height != 0 ? width / height : 0; }
  constexpr Size operator*(double s) const { return {width * s, height * s}; }
  constexpr Offset center(Offset origin = {}) const {
    return {origin.dx + width / 2, origin.dy + height / 2};
  }
  // Half-open: the near edges are inside and the far edges outside, so a 10x10 size contains (0,
  // 0) but not (10, 5).
  constexpr bool contains(Offset p) const {
    return p.dx >= 0 && p.dx < width && p.dy >= 0 && p.dy < height;
  }
  constexpr bool operator==(const Size&) const = default;
};

// An axis-aligned rectangle: left, top, right, bottom.
struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static constexpr Rect fromLTWH(double l, double t, double w, double h) {
    // Width and height become right and bottom: fromLTWH(10, 20, 30, 40) is {10, 20, 40, 60}.
    return {l, t, l + w, t + h};
  }
  static constexpr Rect fromOffsetSize(Offset o, Size s) {
    return {o.dx, o.dy, o.dx + s.width, o.dy + s.height};
  }
  static constexpr Rect fromCenter(Offset c, double w, double h) {
    return {c.dx - w / 2, c.dy - h / 2, c.dx + w / 2, c.dy + h / 2};
  }
  static constexpr Rect zero() { return {}; }

  constexpr double width() const { return right - left; }
  constexpr double height() const { return bottom - top; }
  constexpr Size size() const { return {width(), height()}; }
  constexpr Offset topLeft() const { return {left, top}; }
  constexpr Offset bottomRight() const { return {right, bottom}; }
  constexpr Offset center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Zero or inverted extent on either axis counts as empty, which is how a failed intersect shows.
  constexpr bool isEmpty() const { return left >= right || top >= bottom; }
  constexpr bool contains(Offset p) const {
    // Same half-open rule as Size::contains.
    return p.dx >= left && p.dx < right && p.dy >= top && p.dy < bottom;
  }
  constexpr Rect shift(Offset o) const {
    return {left + o.dx, top + o.dy, right + o.dx, bottom + o.dy};
  }
  // Moves every edge outward by d; a negative d shrinks, which is all deflate does.
  constexpr Rect inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
  constexpr Rect deflate(double d) const { return inflate(-d); }
  // Rectangles that do not meet give an inverted result: {0, 0, 10, 10} with {20, 0, 30, 10} gives
  // {20, 0, 10, 10}, so callers test isEmpty.
  Rect intersect(const Rect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  Rect expandToInclude(const Rect& o) const {
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  // Strict comparisons, so rectangles that only share an edge, such as {0, 0, 10, 10} and {10, 0,
  // 20, 10}, do not overlap.
  bool overlaps(const Rect& o) const {
    return right > o.left && o.right > left && bottom > o.top && o.bottom > top;
  }
  constexpr bool operator==(const Rect&) const = default;
};

// An elliptical corner radius.
struct Radius {
  double x = 0;
  double y = 0;

  static constexpr Radius circular(double r) { return {r, r}; }
  static constexpr Radius elliptical(double x, double y) { return {x, y}; }
  static constexpr Radius zero() { return {}; }
  constexpr bool operator==(const Radius&) const = default;
};

// A rectangle with rounded corners.
struct RRect {
  Rect rect;
  Radius topLeft;
  Radius topRight;
  Radius bottomRight;
  Radius bottomLeft;

  static constexpr RRect fromRectAndRadius(Rect r, Radius radius) {
    return {r, radius, radius, radius, radius};
  }
  constexpr bool isRect() const {
    return topLeft == Radius{} && topRight == Radius{} && bottomRight == Radius{} &&
           bottomLeft == Radius{};
  }
  // The same shape with the radii scaled down so that adjacent corners never overlap.
  RRect scaleRadii() const {
    // Takes the smallest length-to-sum ratio over the four sides and scales every radius by it,
    // keeping the corners' proportions: width 100 with top radii 80 and 40 sums to 120, so scale
    // is 100 / 120 ≈ 0.833, giving about 66.7 and 33.3, and every other radius shrinks by the same
    // factor.
    double scale = 1.0;
    auto limit = [&scale](double sum, double length) {
      // A zero radius sum never lowers the scale, even when the side's length is zero or negative.
      if (sum > 0 && sum > length) scale = std::min(scale, length / sum);
    };
    limit(topLeft.x + topRight.x, rect.width());
    limit(bottomLeft.x + bottomRight.x, rect.width());
    limit(topLeft.y + bottomLeft.y, rect.height());
    limit(topRight.y + bottomRight.y, rect.height());
    // No side overflows, so the shape is returned unchanged.
    if (scale >= 1.0) return *this;
    auto s = [scale](Radius r) { return Radius{r.x * scale, r.y * scale}; };
    return {rect, s(topLeft), s(topRight), s(bottomRight), s(bottomLeft)};
  }
  RRect deflate(double d) const {
    // Radii shrink by the same amount as the edges, floored at 0 so an inner corner turns square
    // instead of negative.
    auto s = [d](Radius r) { return Radius{std::max(0.0, r.x - d), std::max(0.0, r.y - d)}; };
    return {rect.deflate(d), s(topLeft), s(topRight), s(bottomRight), s(bottomLeft)};
  }
  RRect inflate(double d) const {
    // The floor at 0 only matters for a negative d, where this shrinks.
    auto s = [d](Radius r) { return Radius{std::max(0.0, r.x + d), std::max(0.0, r.y + d)}; };
    return {rect.inflate(d), s(topLeft), s(topRight), s(bottomRight), s(bottomLeft)};
  }
  constexpr RRect shift(Offset o) const {
    return {rect.shift(o), topLeft, topRight, bottomRight, bottomLeft};
  }
  constexpr bool operator==(const RRect&) const = default;
};

// Per-corner radii, resolved against a rectangle with toRRect.
struct BorderRadius {
  Radius topLeft;
  Radius topRight;
  Radius bottomLeft;
  Radius bottomRight;

  static constexpr BorderRadius all(Radius r) { return {r, r, r, r}; }
  static constexpr BorderRadius circular(double r) { return all(Radius::circular(r)); }
  static constexpr BorderRadius zero() { return {}; }
  // The top radius goes to both top corners and the bottom radius to both bottom corners.
  static constexpr BorderRadius vertical(Radius top = {}, Radius bottom = {}) {
    return {top, top, bottom, bottom};
  }
  static constexpr BorderRadius horizontal(Radius left = {}, Radius right = {}) {
    return {left, right, left, right};
  }
  static constexpr BorderRadius only(Radius topLeft = {}, Radius topRight = {},
                                     Radius bottomLeft = {}, Radius bottomRight = {}) {
    return {topLeft, topRight, bottomLeft, bottomRight};
  }
  // BorderRadius lists bottomLeft before bottomRight while RRect lists bottomRight first; this
  // reorders them, and brace-initialising one type in the other's order would swap the bottom
  // corners.
  constexpr RRect toRRect(Rect r) const { return {r, topLeft, topRight, bottomRight, bottomLeft}; }
  constexpr bool isZero() const { return *this == BorderRadius{}; }
  constexpr bool operator==(const BorderRadius&) const = default;
};

// Insets on the four sides of a box.
struct EdgeInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
  static constexpr EdgeInsets zero() { return {}; }
  static constexpr EdgeInsets symmetric(double horizontal = 0, double vertical = 0) {
    // The horizontal inset goes to left and right, the vertical one to top and bottom.
    return {horizontal, vertical, horizontal, vertical};
  }
  static constexpr EdgeInsets only(double left = 0, double top = 0, double right = 0,
                                   double bottom = 0) {
    return {left, top, right, bottom};
  }
  static constexpr EdgeInsets fromLTRB(double l, double t, double r, double b) {
    return {l, t, r, b};
  }
  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }
  constexpr Offset topLeft() const { return {left, top}; }
  constexpr Size collapsedSize() const { return {horizontal(), vertical()}; }
  // Insets larger than the rect give an inverted rect; deflateSize below floors at zero instead.
  constexpr Rect deflateRect(Rect r) const {
    return {r.left + left, r.top + top, r.right - right, r.bottom - bottom};
  }
  constexpr Rect inflateRect(Rect r) const {
    return {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
  }
  Size deflateSize(Size s) const {
    return {std::max(0.0, s.width - horizontal()), std::max(0.0, s.height - vertical())};
  }
  constexpr EdgeInsets operator+(const EdgeInsets& o) const {
    return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
  }
  constexpr bool operator==(const EdgeInsets&) const = default;
};

// A point within a rectangle: (-1, -1) is the top left, (0, 0) the centre, (1, 1) the bottom
// right.
struct Alignment {
  double x = 0;
  double y = 0;

  static constexpr Alignment topLeft() { return {-1, -1}; }
  static constexpr Alignment topCenter() { return {0, -1}; }
  static constexpr Alignment topRight() { return {1, -1}; }
  static constexpr Alignment centerLeft() { return {-1, 0}; }
  static constexpr Alignment center() { return {0, 0}; }
  static constexpr Alignment centerRight() { return {1, 0}; }
  static constexpr Alignment bottomLeft() { return {-1, 1}; }
  static constexpr Alignment bottomCenter() { return {0, 1}; }
  static constexpr Alignment bottomRight() { return {1, 1}; }

  // Where a child of `inner` size goes inside `outer` size.
  constexpr Offset alongOffset(Offset other) const {
    // Maps each coordinate from -1..1 onto 0..1 of the extent: x = 0 takes half of dx and x = 1
    // all of it.
    return {(x + 1) * other.dx / 2, (y + 1) * other.dy / 2};
  }
  constexpr Offset inscribe(Size outer, Size inner) const {
    // Aligns within the free space: a 20-wide child centred in 100 gets (0 + 1) * 80 / 2 = 40, and
    // a child larger than outer gets a negative offset.
    return alongOffset({outer.width - inner.width, outer.height - inner.height});
  }
  constexpr Offset withinRect(Rect r) const {
    // Gives a point inside r rather than a child's offset: topLeft() yields r's top-left corner
    // and center() its centre.
    return {r.left + (x + 1) * r.width() / 2, r.top + (y + 1) * r.height() / 2};
  }
  constexpr bool operator==(const Alignment&) const = default;
};

// Readable forms for diagnostics; Rect prints its edges as left, top, right, bottom.
inline std::ostream& operator<<(std::ostream& os, Offset o) {
  return os << "Offset(" << o.dx << ", " << o.dy << ")";
}
inline std::ostream& operator<<(std::ostream& os, Size s) {
  return os << "Size(" << s.width << ", " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "Rect.fromLTRB(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
            << ")";
}

}  // namespace ui
