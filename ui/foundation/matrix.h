#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "ui/foundation/geometry.h"

namespace ui {

// A 2D affine transform. A point (x, y) maps to (xx·x + xy·y + x0, yx·x + yy·y + y0), the same
// layout as cairo_matrix_t. Painting hands it to Cairo as it is; hit testing keeps a stack of
// them to map global pointer positions into each target's local space.
struct Matrix {
  double xx = 1;
  double yx = 0;
  double xy = 0;
  double yy = 1;
  double x0 = 0;
  double y0 = 0;

  static constexpr Matrix identity() { return {}; }
  static constexpr Matrix translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static constexpr Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // A rotation by `radians`, clockwise on screen (y points down).
  static Matrix rotation(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }

  constexpr bool isIdentity() const { return *this == Matrix{}; }
  // True when the transform only moves points.
  constexpr bool isTranslation() const { return xx == 1 && yx == 0 && xy == 0 && yy == 1; }
  // True when the transform only scales and moves (no rotation or skew).
  constexpr bool isScaleTranslate() const { return yx == 0 && xy == 0; }
  constexpr Offset translationPart() const { return {x0, y0}; }
  constexpr double determinant() const { return xx * yy - yx * xy; }

  // `*this` applied after `b`: (a * b).transformPoint(p) == a.transformPoint(b.transformPoint(p)).
  constexpr Matrix operator*(const Matrix& b) const {
    return {xx * b.xx + xy * b.yx, yx * b.xx + yy * b.yx,      xx * b.xy + xy * b.yy,
            yx * b.xy + yy * b.yy, xx * b.x0 + xy * b.y0 + x0, yx * b.x0 + yy * b.y0 + y0};
  }
  // Post-multiplying helpers, as a canvas applies them: later points go through the new step
  // first.
  Matrix& translate(double dx, double dy) { return *this = *this * translation(dx, dy); }
  Matrix& scale(double sx, double sy) { return *this = *this * scaling(sx, sy); }
  Matrix& rotate(double radians) { return *this = *this * rotation(radians); }
  Matrix& multiply(const Matrix& m) { return *this = *this * m; }

  constexpr Offset transformPoint(Offset p) const {
    return {xx * p.dx + xy * p.dy + x0, yx * p.dx + yy * p.dy + y0};
  }
  constexpr Offset transformVector(Offset v) const {
    return {xx * v.dx + xy * v.dy, yx * v.dx + yy * v.dy};
  }
  // The bounding box of the transformed rectangle.
  Rect transformRect(const Rect& r) const {
    const Offset a = transformPoint({r.left, r.top});
    const Offset b = transformPoint({r.right, r.top});
    const Offset c = transformPoint({r.right, r.bottom});
    const Offset d = transformPoint({r.left, r.bottom});
    return {std::min({a.dx, b.dx, c.dx, d.dx}), std::min({a.dy, b.dy, c.dy, d.dy}),
            std::max({a.dx, b.dx, c.dx, d.dx}), std::max({a.dy, b.dy, c.dy, d.dy})};
  }
  // The inverse transform, or nothing when the matrix is singular.
  std::optional<Matrix> inverted() const {
    const double det = determinant();
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double inv = 1.0 / det;
    Matrix m{yy * inv, -yx * inv, -xy * inv, xx * inv, 0, 0};
    m.x0 = -(m.xx * x0 + m.xy * y0);
    m.y0 = -(m.yx * x0 + m.yy * y0);
    return m;
  }

  constexpr bool operator==(const Matrix&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Matrix& m) {
  return os << "Matrix(" << m.xx << ", " << m.yx << ", " << m.xy << ", " << m.yy << ", " << m.x0
            << ", " << m.y0 << ")";
}

}  // namespace ui
