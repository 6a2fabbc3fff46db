#pragma once

#include <string>
#include <string_view>

typedef struct _PangoContext PangoContext;

namespace ui {

// The fonts text is laid out with: the system's fonts (through fontconfig) plus the app fonts
// found in the assets' `fonts` folder. One per process, created on first use, used only on the
// UI thread.
class FontLibrary {
 public:
  // The assets directory whose `fonts` folder holds the app fonts (*.ttf, *.otf). Call before
  // the first text layout; later calls add that folder's fonts too. When never called, the
  // folder comes from the VELK_ASSETS_DIR environment variable, then VELK_SOURCE_DIR/assets,
  // then the source tree the library was built from.
  static void setAssetsDirectory(const std::string& directory);
  // Adds one font file; returns false when fontconfig cannot read it.
  static bool addFontFile(const std::string& path);

  // The family used when a style names none.
  static const std::string& defaultFontFamily();
  static void setDefaultFontFamily(std::string family);
  // The family name fontconfig knows for `family` (aliases such as "MaterialIcons" map to the
  // installed "Material Icons"); empty becomes the default family.
  static std::string resolveFamily(std::string_view family);

  // True when fontconfig has a font whose family is exactly `family` (no substitution).
  static bool hasFamily(std::string_view family);

  // The shared Pango context every paragraph is laid out in: metrics are unhinted and glyph
  // positions unrounded, so layouts in logical pixels hold at any device pixel ratio.
  static PangoContext* context();
};

// The family of the Material Icons font installed on the machine.
inline constexpr std::string_view kMaterialIconsFamily = "Material Icons";

// UTF-8 bytes of one Unicode code point (icons are drawn as text).
std::string codePointToUtf8(char32_t codePoint);

}  // namespace ui
