#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/material/material_state.h"
#include "ui/painting/decoration.h"
#include "ui/painting/text_style.h"

namespace ui {

// Whether a control grows its tap area to the 48-pixel minimum (padded) or keeps its own size.
enum class MaterialTapTargetSize { padded, shrinkWrap };

// How a button looks in each of its states. Every field may be unset: a button resolves each one
// from its own style, then its theme's style, then its defaults.
struct ButtonStyle {
  MaterialStateProperty<TextStyle> textStyle;
  MaterialStateProperty<Color> backgroundColor;
  MaterialStateProperty<Color> foregroundColor;
  MaterialStateProperty<Color> overlayColor;
  MaterialStateProperty<Color> shadowColor;
  MaterialStateProperty<double> elevation;
  MaterialStateProperty<EdgeInsets> padding;
  MaterialStateProperty<Size> minimumSize;
  MaterialStateProperty<Size> fixedSize;
  MaterialStateProperty<Size> maximumSize;
  MaterialStateProperty<BorderSide> side;
  MaterialStateProperty<ShapeBorderPtr> shape;
  std::optional<Alignment> alignment;
  std::optional<Duration> animationDuration;
  std::optional<MaterialTapTargetSize> tapTargetSize;

  // This style's set fields, with `fallback`'s where this one has none.
  ButtonStyle merge(const ButtonStyle& fallback) const;
};

// The style every ElevatedButton below the theme starts from.
struct ElevatedButtonThemeData {
  std::optional<ButtonStyle> style;
};
// The style every TextButton below the theme starts from.
struct TextButtonThemeData {
  std::optional<ButtonStyle> style;
};
// The style every OutlinedButton below the theme starts from.
struct OutlinedButtonThemeData {
  std::optional<ButtonStyle> style;
};

}  // namespace ui
