/*
 * Builds the Material 2014 text themes and the style-by-style operations on them. mountainView
 * gives each of the fifteen styles the Roboto family and one of three colours. englishLike2014
 * gives each style its size, weight and optional letter spacing. apply and merge map a whole
 * TextTheme field by field.
 */
#include "ui/material/text_theme.h"

#include "ui/material/colors.h"

namespace ui {
namespace {

// Only the overrides that are set replace the style's family or colour; everything else is copied
// unchanged, so an empty ApplyArgs returns an equal theme.
TextStyle applied(const TextStyle& style, const std::optional<std::string>& family,
                  const std::optional<Color>& color) {
  TextStyle s = style;
  if (family) s.fontFamily = family;
  if (color) s.color = color;
  return s;
}

// faded goes to the display styles, headlineLarge, headlineMedium and bodySmall; strong goes to
// headlineSmall, the larger titles, bodyLarge, bodyMedium and labelLarge; full goes to titleSmall
// and the two smaller labels. Every style also sets its decoration to none.
TextTheme mountainView(Color faded, Color strong, Color full) {
  auto style = [](Color c) {
    return TextStyle{.color = c, .fontFamily = "Roboto", .decoration = TextDecoration::none()};
  };
  return {
      .displayLarge = style(faded),
      .displayMedium = style(faded),
      .displaySmall = style(faded),
      .headlineLarge = style(faded),
      .headlineMedium = style(faded),
      .headlineSmall = style(strong),
      .titleLarge = style(strong),
      .titleMedium = style(strong),
      .titleSmall = style(full),
      .bodyLarge = style(strong),
      .bodyMedium = style(strong),
      .bodySmall = style(faded),
      .labelLarge = style(strong),
      .labelMedium = style(full),
      .labelSmall = style(full),
  };
}

// inherit is false on every geometry style, and a letterSpacing that is not given stays unset.
TextStyle geometry(double size, FontWeight weight, std::optional<double> letterSpacing = {}) {
  return TextStyle{
      .inherit = false, .fontSize = size, .fontWeight = weight, .letterSpacing = letterSpacing};
}

}  // namespace

// Example: bodyColor white with displayColor unset recolours headlineSmall, the titles, bodyLarge,
// bodyMedium and the labels, while the display styles, headlineLarge, headlineMedium and bodySmall
// keep their old colour.
TextTheme TextTheme::apply(const ApplyArgs& a) const {
  return {
      .displayLarge = applied(displayLarge, a.fontFamily, a.displayColor),
      .displayMedium = applied(displayMedium, a.fontFamily, a.displayColor),
      .displaySmall = applied(displaySmall, a.fontFamily, a.displayColor),
      .headlineLarge = applied(headlineLarge, a.fontFamily, a.displayColor),
      .headlineMedium = applied(headlineMedium, a.fontFamily, a.displayColor),
      .headlineSmall = applied(headlineSmall, a.fontFamily, a.bodyColor),
      .titleLarge = applied(titleLarge, a.fontFamily, a.bodyColor),
      .titleMedium = applied(titleMedium, a.fontFamily, a.bodyColor),
      .titleSmall = applied(titleSmall, a.fontFamily, a.bodyColor),
      .bodyLarge = applied(bodyLarge, a.fontFamily, a.bodyColor),
      .bodyMedium = applied(bodyMedium, a.fontFamily, a.bodyColor),
      .bodySmall = applied(bodySmall, a.fontFamily, a.displayColor),
      .labelLarge = applied(labelLarge, a.fontFamily, a.bodyColor),
      .labelMedium = applied(labelMedium, a.fontFamily, a.bodyColor),
      .labelSmall = applied(labelSmall, a.fontFamily, a.bodyColor),
  };
}

// Styles pair up by name; which values win is decided by TextStyle::merge, called on this theme's
// style with other's style.
TextTheme TextTheme::merge(const TextTheme& o) const {
  return {
      .displayLarge = displayLarge.merge(o.displayLarge),
      .displayMedium = displayMedium.merge(o.displayMedium),
      .displaySmall = displaySmall.merge(o.displaySmall),
      .headlineLarge = headlineLarge.merge(o.headlineLarge),
      .headlineMedium = headlineMedium.merge(o.headlineMedium),
      .headlineSmall = headlineSmall.merge(o.headlineSmall),
      .titleLarge = titleLarge.merge(o.titleLarge),
      .titleMedium = titleMedium.merge(o.titleMedium),
      .titleSmall = titleSmall.merge(o.titleSmall),
      .bodyLarge = bodyLarge.merge(o.bodyLarge),
      .bodyMedium = bodyMedium.merge(o.bodyMedium),
      .bodySmall = bodySmall.merge(o.bodySmall),
      .labelLarge = labelLarge.merge(o.labelLarge),
      .labelMedium = labelMedium.merge(o.labelMedium),
      .labelSmall = labelSmall.merge(o.labelSmall),
  };
}

TextTheme Typography::blackMountainView() {
  // black54 for the faded styles, black87 for the strong ones and pure black for full.
  return mountainView(Colors::black54, Colors::black87, Colors::black);
}

TextTheme Typography::whiteMountainView() {
  // The white set uses plain white for both strong and full; only the faded styles use white70.
  return mountainView(Colors::white70, Colors::white, Colors::white);
}

TextTheme Typography::englishLike2014() {
  // Sizes fall from 112 down to 10; only titleSmall (0.1) and labelSmall (1.5) set a letter
  // spacing.
  return {
      .displayLarge = geometry(112, FontWeight::w100),
      .displayMedium = geometry(56, FontWeight::w400),
      .displaySmall = geometry(45, FontWeight::w400),
      .headlineLarge = geometry(40, FontWeight::w400),
      .headlineMedium = geometry(34, FontWeight::w400),
      .headlineSmall = geometry(24, FontWeight::w400),
      .titleLarge = geometry(20, FontWeight::w500),
      .titleMedium = geometry(16, FontWeight::w400),
      .titleSmall = geometry(14, FontWeight::w500, 0.1),
      .bodyLarge = geometry(14, FontWeight::w500),
      .bodyMedium = geometry(14, FontWeight::w400),
      .bodySmall = geometry(12, FontWeight::w400),
      .labelLarge = geometry(14, FontWeight::w500),
      .labelMedium = geometry(12, FontWeight::w400),
      .labelSmall = geometry(10, FontWeight::w400, 1.5),
  };
}

Typography Typography::material2014() {
  // Holds the two colour sets next to the 2014 geometry without merging them.
  return {
      .black = blackMountainView(), .white = whiteMountainView(), .englishLike = englishLike2014()};
}

}  // namespace ui
