#pragma once

#include <optional>
#include <ostream>

#include "ui/foundation/geometry.h"

namespace ui {

// The sizes a box may take: min ≤ width ≤ max and min ≤ height ≤ max. A max may be infinite.
struct BoxConstraints {
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  // Exactly `size`.
  static constexpr BoxConstraints tight(Size size) {
    return {size.width, size.width, size.height, size.height};
  }
  // Exactly the given dimensions; an unset one is unconstrained.
  static constexpr BoxConstraints tightFor(std::optional<double> width = std::nullopt,
                                           std::optional<double> height = std::nullopt) {
    return {width.value_or(0), width.value_or(kInfinity), height.value_or(0),
            height.value_or(kInfinity)};
  }
  // Exactly the given dimensions where they are finite.
  static BoxConstraints tightForFinite(double width = kInfinity, double height = kInfinity);
  // Anything from zero up to `size`.
  static constexpr BoxConstraints loose(Size size) { return {0, size.width, 0, size.height}; }
  // As big as the given dimensions, or infinitely big where unset.
  static constexpr BoxConstraints expand(std::optional<double> width = std::nullopt,
                                         std::optional<double> height = std::nullopt) {
    return {width.value_or(kInfinity), width.value_or(kInfinity), height.value_or(kInfinity),
            height.value_or(kInfinity)};
  }

  // The constraints shrunk by `edges` on each side (never below zero).
  BoxConstraints deflate(const EdgeInsets& edges) const;
  // The same maxima with no minima.
  constexpr BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  // These constraints moved into `other`'s range (each value clamped to other's min and max).
  BoxConstraints enforce(const BoxConstraints& other) const;
  // Tight in the given dimensions, clamped into these constraints.
  BoxConstraints tighten(std::optional<double> width = std::nullopt,
                         std::optional<double> height = std::nullopt) const;
  constexpr BoxConstraints flipped() const { return {minHeight, maxHeight, minWidth, maxWidth}; }
  constexpr BoxConstraints widthConstraints() const { return {minWidth, maxWidth, 0, kInfinity}; }
  constexpr BoxConstraints heightConstraints() const {
    return {0, kInfinity, minHeight, maxHeight};
  }

  double constrainWidth(double width = kInfinity) const;
  double constrainHeight(double height = kInfinity) const;
  Size constrain(Size size) const {
    return {constrainWidth(size.width), constrainHeight(size.height)};
  }
  Size constrainDimensions(double width, double height) const {
    return {constrainWidth(width), constrainHeight(height)};
  }
  // The size nearest to `size` within these constraints that keeps its aspect ratio if it can.
  Size constrainSizeAndAttemptToPreserveAspectRatio(Size size) const;

  constexpr Size biggest() const { return {maxWidth, maxHeight}; }
  constexpr Size smallest() const { return {minWidth, minHeight}; }

  constexpr bool hasTightWidth() const { return minWidth >= maxWidth; }
  constexpr bool hasTightHeight() const { return minHeight >= maxHeight; }
  constexpr bool isTight() const { return hasTightWidth() && hasTightHeight(); }
  constexpr bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  constexpr bool hasBoundedHeight() const { return maxHeight < kInfinity; }
  constexpr bool hasInfiniteWidth() const { return minWidth >= kInfinity; }
  constexpr bool hasInfiniteHeight() const { return minHeight >= kInfinity; }
  bool isSatisfiedBy(Size size) const {
    return minWidth <= size.width && size.width <= maxWidth && minHeight <= size.height &&
           size.height <= maxHeight;
  }
  // True when 0 ≤ min ≤ max for both dimensions.
  constexpr bool isNormalized() const {
    return minWidth >= 0 && minWidth <= maxWidth && minHeight >= 0 && minHeight <= maxHeight;
  }

  constexpr bool operator==(const BoxConstraints&) const = default;
};

std::ostream& operator<<(std::ostream& os, const BoxConstraints& c);

}  // namespace ui
