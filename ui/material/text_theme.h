#pragma once

#include <optional>
#include <string>

#include "ui/foundation/color.h"
#include "ui/painting/text_style.h"

namespace ui {

// The fifteen named text styles of a Material theme.
struct TextTheme {
  TextStyle displayLarge;
  TextStyle displayMedium;
  TextStyle displaySmall;
  TextStyle headlineLarge;
  TextStyle headlineMedium;
  TextStyle headlineSmall;
  TextStyle titleLarge;
  TextStyle titleMedium;
  TextStyle titleSmall;
  TextStyle bodyLarge;
  TextStyle bodyMedium;
  TextStyle bodySmall;
  TextStyle labelLarge;
  TextStyle labelMedium;
  TextStyle labelSmall;

  // What apply changes; unset fields leave the styles alone.
  struct ApplyArgs {
    std::optional<std::string> fontFamily;
    // The colour of the headline-and-below body styles (headlineSmall, title*, body{Large,Medium},
    // label*).
    std::optional<Color> bodyColor;
    // The colour of the display styles, headlineLarge, headlineMedium and bodySmall.
    std::optional<Color> displayColor;
  };
  // Every style with the given font family and colours; sizes, weights and spacing stay.
  TextTheme apply(const ApplyArgs& args) const;
  // Each style of `other` merged onto the matching style of this theme.
  TextTheme merge(const TextTheme& other) const;

  bool operator==(const TextTheme&) const = default;
};

// The text themes of the Material 2 design: colour and family sets (black and white, as the
// Mountain View platform draws them) and the English-like 2014 geometry.
struct Typography {
  TextTheme black;
  TextTheme white;
  TextTheme englishLike;

  static Typography material2014();
  static TextTheme blackMountainView();
  static TextTheme whiteMountainView();
  static TextTheme englishLike2014();
};

}  // namespace ui
