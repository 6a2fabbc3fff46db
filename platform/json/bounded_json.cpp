#include "platform/json/bounded_json.h"

#include <string>

namespace platform {
namespace {

// Thrown from the parser's callback; carries nothing, the offset is found afterwards.
struct DepthExceeded {};

// The offset of the first bracket, outside strings, that opens level kMaxJsonDepth + 1. Only
// called once the parser has refused the text, so everything before that bracket is JSON.
std::size_t offsetOfTooDeepBracket(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

JsonTooDeep::JsonTooDeep(std::size_t offset)
    : std::runtime_error("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"),
      offset_(offset) {}

nlohmann::ordered_json parseBoundedJson(std::string_view text) {
  using Json = nlohmann::ordered_json;
  try {
    // The callback sees each container open with the number of containers around it.
    return Json::parse(text, [](int depth, Json::parse_event_t event, Json&) {
      if ((event == Json::parse_event_t::object_start ||
           event == Json::parse_event_t::array_start) &&
          depth >= kMaxJsonDepth) {
        throw DepthExceeded{};
      }
      return true;
    });
  } catch (const DepthExceeded&) {
    throw JsonTooDeep(offsetOfTooDeepBracket(text));
  }
}

}  // namespace platform
