/*
 * Implements the BoxConstraints operations that take more than one expression. Each one returns a
 * new value and leaves the receiver unchanged.
 */
#include "ui/rendering/box_constraints.h"

#include <algorithm>
#include <cmath>

namespace ui {

BoxConstraints BoxConstraints::tightForFinite(double width, double height) {
  bool w = width < kInfinity;
  bool h = height < kInfinity;
  // An infinite dimension becomes 0..infinity, so (100, infinity) gives w=100 with the height
  // unconstrained.
  return {w ? width : 0, w ? width : kInfinity, h ? height : 0, h ? height : kInfinity};
}

BoxConstraints BoxConstraints::deflate(const EdgeInsets& edges) const {
  double horizontal = edges.horizontal();
  double vertical = edges.vertical();
  // Min and max both shrink by the insets' total, and the max is held at or above the new min so
  // the result stays ordered. For example, a maxWidth of 10 with 30 of horizontal insets gives min
  // 0 and max 0.
  double deflatedMinWidth = std::max(0.0, minWidth - horizontal);
  double deflatedMinHeight = std::max(0.0, minHeight - vertical);
  return {deflatedMinWidth, std::max(deflatedMinWidth, maxWidth - horizontal), deflatedMinHeight,
          std::max(deflatedMinHeight, maxHeight - vertical)};
}

BoxConstraints BoxConstraints::enforce(const BoxConstraints& o) const {
  return {std::clamp(minWidth, o.minWidth, o.maxWidth),
          std::clamp(maxWidth, o.minWidth, o.maxWidth),
          std::clamp(minHeight, o.minHeight, o.maxHeight),
          std::clamp(maxHeight, o.minHeight, o.maxHeight)};
}

BoxConstraints BoxConstraints::tighten(std::optional<double> width,
                                       std::optional<double> height) const {
  BoxConstraints c = *this;
  // The requested width is clamped into the current range first, so the result never lies outside
  // these constraints.
  if (width) c.minWidth = c.maxWidth = std::clamp(*width, minWidth, maxWidth);
  if (height) c.minHeight = c.maxHeight = std::clamp(*height, minHeight, maxHeight);
  return c;
}

double BoxConstraints::constrainWidth(double width) const {
  return std::clamp(width, minWidth, maxWidth);
}

double BoxConstraints::constrainHeight(double height) const {
  return std::clamp(height, minHeight, maxHeight);
}

Size BoxConstraints::constrainSizeAndAttemptToPreserveAspectRatio(Size size) const {
  if (isTight()) return smallest();
  double width = size.width;
  double height = size.height;
  // A zero or negative dimension has no usable ratio, so the size is only clamped.
  if (width <= 0 || height <= 0) return constrain(size);
  double aspectRatio = width / height;
  // Shrink to fit the maxima, then grow to meet the minima, each step keeping the ratio.
  if (width > maxWidth) {
    width = maxWidth;
    height = width / aspectRatio;
  }
  if (height > maxHeight) {
    height = maxHeight;
    width = height * aspectRatio;
  }
  if (width < minWidth) {
    width = minWidth;
    height = width / aspectRatio;
  }
  if (height < minHeight) {
    height = minHeight;
    width = height * aspectRatio;
  }
  // For example, 200×100 within a max of 100×100 shrinks to 100×50. This final clamp settles cases
  // where minima and maxima conflict with the ratio.
  return constrain({width, height});
}

std::ostream& operator<<(std::ostream& os, const BoxConstraints& c) {
  auto range = [&os](const char* name, double lo, double hi) {
    // A range with no room prints as a single value, and only the max can print as Infinity.
    if (lo >= hi) {
      os << name << "=" << lo;
    } else {
      os << lo << "<=" << name << "<=" << (std::isinf(hi) ? "Infinity" : std::to_string(hi));
    }
  };
  os << "BoxConstraints(";
  range("w", c.minWidth, c.maxWidth);
  os << ", ";
  range("h", c.minHeight, c.maxHeight);
  return os << ")";
}

}  // namespace ui
