#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"

namespace ui {

// The thickness of glyphs, as the 100..900 scale of font weights.
enum class FontWeight {
  w100 = 100,
  w200 = 200,
  w300 = 300,
  w400 = 400,
  w500 = 500,
  w600 = 600,
  w700 = 700,
  w800 = 800,
  w900 = 900,
  normal = 400,
  bold = 700,
};
enum class FontStyle { normal, italic };

// Lines drawn with text; combine with `|`.
struct TextDecoration {
  int mask = 0;

  static constexpr TextDecoration none() { return {0}; }
  static constexpr TextDecoration underline() { return {1}; }
  static constexpr TextDecoration overline() { return {2}; }
  static constexpr TextDecoration lineThrough() { return {4}; }
  constexpr TextDecoration operator|(TextDecoration o) const { return {mask | o.mask}; }
  constexpr bool contains(TextDecoration o) const { return (mask & o.mask) == o.mask; }
  constexpr bool operator==(const TextDecoration&) const = default;
};

// A blurred copy of glyphs painted under them: moved by `offset` and blurred by `blurRadius`
// (a Gaussian of sigma = blurRadius · 0.57735 + 0.5), in `color`.
struct Shadow {
  Color color{0xFF000000};
  Offset offset;
  double blurRadius = 0;

  bool operator==(const Shadow&) const = default;
};

// How text looks. Every field may be unset; an unset field takes the value of the style this one
// is merged onto (a parent span, DefaultTextStyle...) and, at the end, the defaults below.
struct TextStyle {
  // When false, merging this style onto another replaces it instead of filling it in.
  bool inherit = true;
  std::optional<Color> color;
  std::optional<Color> backgroundColor;
  std::optional<double> fontSize;
  std::optional<FontWeight> fontWeight;
  std::optional<FontStyle> fontStyle;
  std::optional<double> letterSpacing;
  std::optional<double> wordSpacing;
  // The line height as a multiple of the font size.
  std::optional<double> height;
  std::optional<std::string> fontFamily;
  std::vector<std::string> fontFamilyFallback;
  std::optional<TextDecoration> decoration;
  std::optional<Color> decorationColor;
  std::optional<double> decorationThickness;
  // Painted under the glyphs, first to last.
  std::optional<std::vector<Shadow>> shadows;

  static constexpr double kDefaultFontSize = 14.0;
  static constexpr Color kDefaultColor{0xFF000000};

  // This style with the fields set in `changes` replaced.
  TextStyle copyWith(const TextStyle& changes) const;
  // `other` laid over this style: other's set fields win; a style with inherit false replaces
  // this one entirely.
  TextStyle merge(const std::optional<TextStyle>& other) const;
  // Scales the font size (after defaults) by `factor`, leaving other fields.
  TextStyle apply(double fontSizeFactor) const;

  // Effective values with defaults filled in.
  double effectiveFontSize() const { return fontSize.value_or(kDefaultFontSize); }
  Color effectiveColor() const { return color.value_or(kDefaultColor); }
  FontWeight effectiveFontWeight() const { return fontWeight.value_or(FontWeight::normal); }
  FontStyle effectiveFontStyle() const { return fontStyle.value_or(FontStyle::normal); }

  bool operator==(const TextStyle&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TextStyle& style);

}  // namespace ui
