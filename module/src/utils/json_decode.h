#pragma once

#include <string>

#include "module/src/utils/json_reader.h"

namespace velk {

// Decodes JSON text. Text that is not JSON throws FormatException: "Unexpected character" at the
// offending position, or "Unexpected end of input" for text that stops too early.
Json jsonDecode(const std::string& text);

}  // namespace velk
