#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk {

// The marker in a question that takes the side of the body being answered.
inline constexpr std::string_view kSideMarker = "{side}";

// Cuts `text` at its first "{side}": the part before, the marker and the part after (which keeps
// any further markers uncut); a text without the marker comes back alone.
std::vector<std::string> controlledSplit(std::string_view text);

// `text` in upper case by the full, language-independent Unicode mappings ("straße" becomes
// "STRASSE", "élan" "ÉLAN"). Bytes that are not UTF-8 become U+FFFD first.
std::string toUpperCase(std::string_view text);

}  // namespace velk
