/*
 * Overloads of one lerp function for the numeric, geometric and colour types, so generic code can
 * call lerp(a, b, t) on any of them; composite types blend each field through lerpDouble or
 * through the overload of their parts.
 */
#pragma once

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"

namespace ui {

// Linear interpolation between two values: `a` at t = 0, `b` at t = 1, extrapolated outside.
// Tweens use these overloads for every type they animate.
constexpr double lerpDouble(double a, double b, double t) { return a + (b - a) * t; }

// For example lerp(10, 20, 0.25) is 10 + 10 × 0.25 = 12.5, and t = 1.5 extrapolates to 25.
constexpr double lerp(double a, double b, double t) { return lerpDouble(a, b, t); }
// Colours are blended by lerpColor rather than field by field here.
constexpr Color lerp(Color a, Color b, double t) { return lerpColor(a, b, t); }
constexpr Offset lerp(Offset a, Offset b, double t) {
  return {lerpDouble(a.dx, b.dx, t), lerpDouble(a.dy, b.dy, t)};
}
constexpr Size lerp(Size a, Size b, double t) {
  return {lerpDouble(a.width, b.width, t), lerpDouble(a.height, b.height, t)};
}
constexpr Rect lerp(const Rect& a, const Rect& b, double t) {
  return {lerpDouble(a.left, b.left, t), lerpDouble(a.top, b.top, t),
          lerpDouble(a.right, b.right, t), lerpDouble(a.bottom, b.bottom, t)};
}
constexpr Radius lerp(Radius a, Radius b, double t) {
  return {lerpDouble(a.x, b.x, t), lerpDouble(a.y, b.y, t)};
}
// Each corner goes through the Radius overload, so its x and y radii blend separately.
constexpr BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t) {
  return {lerp(a.topLeft, b.topLeft, t), lerp(a.topRight, b.topRight, t),
          lerp(a.bottomLeft, b.bottomLeft, t), lerp(a.bottomRight, b.bottomRight, t)};
}
constexpr EdgeInsets lerp(const EdgeInsets& a, const EdgeInsets& b, double t) {
  return {lerpDouble(a.left, b.left, t), lerpDouble(a.top, b.top, t),
          lerpDouble(a.right, b.right, t), lerpDouble(a.bottom, b.bottom, t)};
}
constexpr Alignment lerp(Alignment a, Alignment b, double t) {
  return {lerpDouble(a.x, b.x, t), lerpDouble(a.y, b.y, t)};
}

}  // namespace ui
