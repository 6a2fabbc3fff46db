#include "module/src/utils/string_extension.h"

namespace velk {

std::vector<std::string> controlledSplit(std::string_view text) {
  const std::size_t at = text.find(kSideMarker);
  if (at == std::string_view::npos) return {std::string(text)};
  return {std::string(text.substr(0, at)), std::string(kSideMarker),
          std::string(text.substr(at + kSideMarker.size()))};
}

}  // namespace velk
