#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace platform {

// How deeply JSON that comes from outside may nest. The parser itself does not recurse, but
// copying, comparing and printing a value take one stack frame per level, so deeper text is
// refused before it becomes a value.
inline constexpr int kMaxJsonDepth = 512;

// JSON text that nests deeper than kMaxJsonDepth.
class JsonTooDeep : public std::runtime_error {
 public:
  explicit JsonTooDeep(std::size_t offset);

  // The byte offset of the opening bracket that went one level too deep.
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// Parses JSON text from outside the module: what nlohmann's parse gives (and its parse_error or
// out_of_range for text that is not JSON), except that nesting beyond kMaxJsonDepth throws
// JsonTooDeep as soon as the parser reaches it. Every JSON text the module reads goes through
// here.
nlohmann::ordered_json parseBoundedJson(std::string_view text);

}  // namespace platform
