/*
 * Defines the preset colour schemes that need code and a copyWith that overrides chosen roles. The
 * light preset is simply the struct's field defaults, so only dark and fromBlueSwatch list their
 * colours here.
 */
#include "ui/material/color_scheme.h"

#include "ui/material/colors.h"

namespace ui {

// Every role is written out, so changing a field default in the header reaches light() but never
// this scheme.
ColorScheme ColorScheme::dark() {
  return {
      .brightness = Brightness::dark,
      .primary = Color(0xFFBB86FC),
      .primaryVariant = Color(0xFF3700B3),
      .secondary = Color(0xFF03DAC6),
      .secondaryVariant = Color(0xFF03DAC6),
      .surface = Color(0xFF121212),
      .background = Color(0xFF121212),
      .error = Color(0xFFCF6679),
      .onPrimary = Colors::black,
      .onSecondary = Colors::black,
      .onSurface = Colors::white,
      .onBackground = Colors::white,
      .onError = Colors::black,
  };
}

ColorScheme ColorScheme::fromBlueSwatch() {
  return {
      .brightness = Brightness::light,
      .primary = Colors::blue,
      .primaryVariant = Colors::blue700,
      .secondary = Colors::blue,
      .secondaryVariant = Colors::blue700,
      .surface = Colors::white,
      .background = Colors::blue200,
      .error = Colors::red700,
      .onPrimary = Colors::white,
      .onSecondary = Colors::white,
      .onSurface = Colors::black,
      .onBackground = Colors::white,
      .onError = Colors::white,
  };
}

// Builds the copy field by field: a set field in c wins, and an unset one keeps this scheme's
// value. An empty Changes therefore gives a copy equal to this one under the defaulted operator==.
ColorScheme ColorScheme::copyWith(const Changes& c) const {
  return {
      .brightness = c.brightness.value_or(brightness),
      .primary = c.primary.value_or(primary),
      .primaryVariant = c.primaryVariant.value_or(primaryVariant),
      .secondary = c.secondary.value_or(secondary),
      .secondaryVariant = c.secondaryVariant.value_or(secondaryVariant),
      .surface = c.surface.value_or(surface),
      .background = c.background.value_or(background),
      .error = c.error.value_or(error),
      .onPrimary = c.onPrimary.value_or(onPrimary),
      .onSecondary = c.onSecondary.value_or(onSecondary),
      .onSurface = c.onSurface.value_or(onSurface),
      .onBackground = c.onBackground.value_or(onBackground),
      .onError = c.onError.value_or(onError),
  };
}

}  // namespace ui
