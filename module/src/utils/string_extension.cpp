#include "module/src/utils/string_extension.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace velk {

std::vector<std::string> controlledSplit(std::string_view text) {
  const std::size_t at = text.find(kSideMarker);
  if (at == std::string_view::npos) return {std::string(text)};
  return {std::string(text.substr(0, at)), std::string(kSideMarker),
          std::string(text.substr(at + kSideMarker.size()))};
}

std::string toUpperCase(std::string_view text) {
  // GLib's case mapping holds the Unicode tables, special casings (one letter to several)
  // included. It works on NUL-terminated, valid UTF-8: the text goes through it piece by piece
  // between NUL characters, and damaged bytes are replaced first.
  using GText = std::unique_ptr<gchar, decltype(&g_free)>;
  std::string upper;
  for (std::size_t begin = 0;;) {
    const std::size_t end = std::min(text.find('\0', begin), text.size());
    const std::string_view piece = text.substr(begin, end - begin);
    GText valid(g_utf8_make_valid(piece.data(), static_cast<gssize>(piece.size())), &g_free);
    GText mapped(g_utf8_strup(valid.get(), -1), &g_free);
    upper += mapped.get();
    if (end == text.size()) return upper;
    upper += '\0';
    begin = end + 1;
  }
}

}  // namespace velk
