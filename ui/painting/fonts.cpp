/*
 * Keeps one process-wide fontconfig configuration and Pango context for text layout, both built
 * lazily. config() loads the system fonts on its first call, then adds the app fonts from the
 * assets directory's fonts folder whenever that directory has not yet been loaded. context() makes
 * the Pango font map over that same configuration. Once the font map exists, every later font
 * addition tells it the configuration changed, so layouts see the new fonts.
 */
#include "ui/painting/fonts.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace ui {

namespace {

#ifndef VELK_DEFAULT_ASSETS_DIR
// With an empty default, addFontsIn returns early and no app fonts load unless an environment
// variable or setAssetsDirectory names a directory.
#define VELK_DEFAULT_ASSETS_DIR ""
#endif

struct FontState {
  FcConfig* config = nullptr;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  std::string defaultFamily = "sans-serif";
  std::string assetsDirectory;
  bool assetsLoaded = false;
};

FontState& state() {
  // Lives for the process: Pango layouts in caches and display lists point into it.
  static FontState* s = new FontState();
  return *s;
}

std::string defaultAssetsDirectory() {
  // An environment variable set to the empty string counts as unset and falls through to the next
  // choice.
  if (const char* dir = std::getenv("VELK_ASSETS_DIR"); dir && *dir) return dir;
  if (const char* src = std::getenv("VELK_SOURCE_DIR"); src && *src) {
    return std::string(src) + "/assets";
  }
  return VELK_DEFAULT_ASSETS_DIR;
}

void addFontsIn(FcConfig* config, const std::string& assetsDirectory) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(assetsDirectory) / "fonts";
  // The error_code overloads make a missing or unreadable folder add nothing instead of throwing.
  if (assetsDirectory.empty() || !std::filesystem::is_directory(dir, ec)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    auto ext = entry.path().extension().string();
    // Only these four exact spellings match, so a mixed-case extension such as ".Ttf" is skipped.
    if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") {
      files.push_back(entry.path());
    }
  }
  for (const auto& file : files) {
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
  }
}

FcConfig* config() {
  FontState& s = state();
  if (!s.config) {
    s.config = FcInitLoadConfigAndFonts();
    // An assets directory set before the first call is kept; only an unset one takes the default.
    if (s.assetsDirectory.empty()) s.assetsDirectory = defaultAssetsDirectory();
  }
  // setAssetsDirectory clears assetsLoaded, so the next call adds the new folder's fonts on top of
  // those already added.
  if (!s.assetsLoaded) {
    addFontsIn(s.config, s.assetsDirectory);
    s.assetsLoaded = true;
    if (s.fontMap) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(s.fontMap));
  }
  return s.config;
}

}  // namespace

void FontLibrary::setAssetsDirectory(const std::string& directory) {
  FontState& s = state();
  // The same directory, once loaded, is a no-op; otherwise loading waits for the first config()
  // call unless the configuration already exists.
  if (s.assetsDirectory == directory && s.assetsLoaded) return;
  s.assetsDirectory = directory;
  s.assetsLoaded = false;
  if (s.config) config();
}

bool FontLibrary::addFontFile(const std::string& path) {
  FcConfig* c = config();
  bool ok = FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(path.c_str()));
  if (ok && state().fontMap) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(state().fontMap));
  return ok;
}

const std::string& FontLibrary::defaultFontFamily() { return state().defaultFamily; }

void FontLibrary::setDefaultFontFamily(std::string family) {
  state().defaultFamily = std::move(family);
}

std::string FontLibrary::resolveFamily(std::string_view family) {
  // An empty family maps to the default family.
  if (family.empty()) return state().defaultFamily;
  if (family == "MaterialIcons") return std::string(kMaterialIconsFamily);
  return std::string(family);
}

bool FontLibrary::hasFamily(std::string_view family) {
  FcConfig* c = config();
  std::string name(family);
  // FcFontList matches the pattern as given, without the substitution FcFontMatch would apply, so
  // aliases and fallbacks do not count.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(c, pattern, objects);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

PangoContext* FontLibrary::context() {
  FontState& s = state();
  // Called first so that the font map is attached to a configuration that already holds the app
  // fonts.
  FcConfig* c = config();
  if (!s.context) {
    // The FreeType font type yields a fontconfig-backed map, which the PANGO_FC_FONT_MAP casts
    // depend on.
    s.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    assert(s.fontMap && "Pango has no FreeType font map");
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(s.fontMap), c);
    s.context = pango_font_map_create_context(s.fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(s.context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(s.context, FALSE);
  }
  return s.context;
}

// Encodes 1 to 4 bytes by range. For example, U+00E9 gives 0xC0|(0xE9>>6)=0xC3, then
// 0x80|(0xE9&0x3F)=0xA9.
std::string codePointToUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace ui
