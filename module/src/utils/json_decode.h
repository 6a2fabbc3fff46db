#pragma once

#include <string>

#include "module/src/utils/json_reader.h"

namespace velk {

// Decodes JSON text. Text that is not JSON throws FormatException: "Unexpected character" at the
// offending position, or "Unexpected end of input" for text that stops too early, "Number out of
// range" for a number beyond the double range, and "JSON nests deeper than 512 levels" at the
// bracket that opens one level too many (platform::kMaxJsonDepth).
Json jsonDecode(const std::string& text);

}  // namespace velk
