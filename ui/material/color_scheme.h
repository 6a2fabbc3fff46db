#pragma once

#include <optional>

#include "ui/foundation/color.h"

namespace ui {

// Whether a theme is light (dark text on light surfaces) or dark.
enum class Brightness { light, dark };

// The colour roles of a Material 2 theme.
struct ColorScheme {
  Brightness brightness = Brightness::light;
  Color primary{0xFF6200EE};
  Color primaryVariant{0xFF3700B3};
  Color secondary{0xFF03DAC6};
  Color secondaryVariant{0xFF018786};
  Color surface{0xFFFFFFFF};
  Color background{0xFFFFFFFF};
  Color error{0xFFB00020};
  Color onPrimary{0xFFFFFFFF};
  Color onSecondary{0xFF000000};
  Color onSurface{0xFF000000};
  Color onBackground{0xFF000000};
  Color onError{0xFFFFFFFF};

  // The fields copyWith may change; unset ones keep their value.
  struct Changes {
    std::optional<Brightness> brightness;
    std::optional<Color> primary;
    std::optional<Color> primaryVariant;
    std::optional<Color> secondary;
    std::optional<Color> secondaryVariant;
    std::optional<Color> surface;
    std::optional<Color> background;
    std::optional<Color> error;
    std::optional<Color> onPrimary;
    std::optional<Color> onSecondary;
    std::optional<Color> onSurface;
    std::optional<Color> onBackground;
    std::optional<Color> onError;
  };

  // The baseline light scheme (purple primary, teal secondary).
  static ColorScheme light() { return {}; }
  // The baseline dark scheme.
  static ColorScheme dark();
  // The scheme a default light theme derives from its blue swatch.
  static ColorScheme fromBlueSwatch();

  ColorScheme copyWith(const Changes& changes) const;
  bool operator==(const ColorScheme&) const = default;
};

}  // namespace ui
