/*
 * Holds the palette as constexpr Color constants, so themes and widgets can use one shared
 * definition in constant expressions.
 */
#pragma once

#include "ui/foundation/color.h"

namespace ui {

// The named colours of the Material 2 palette that the theme and its widgets use.
struct Colors {
  static constexpr Color transparent{0x00000000};
  // The black and white variants below differ from the opaque black and white only in their top
  // byte.
  static constexpr Color black{0xFF000000};
  static constexpr Color black87{0xDD000000};
  static constexpr Color black54{0x8A000000};
  static constexpr Color black45{0x73000000};
  static constexpr Color black38{0x61000000};
  static constexpr Color black26{0x42000000};
  static constexpr Color black12{0x1F000000};
  static constexpr Color white{0xFFFFFFFF};
  static constexpr Color white70{0xB3FFFFFF};
  static constexpr Color grey50{0xFFFAFAFA};
  // blue and blue700 are the primary and primaryVariant of ColorScheme::fromBlueSwatch, and
  // blue200 is its background.
  static constexpr Color blue{0xFF2196F3};
  static constexpr Color blue50{0xFFE3F2FD};
  static constexpr Color blue100{0xFFBBDEFB};
  static constexpr Color blue200{0xFF90CAF9};
  static constexpr Color blue700{0xFF1976D2};
  static constexpr Color red700{0xFFD32F2F};
};

}  // namespace ui
