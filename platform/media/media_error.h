#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A failure to decode or play media: bad, truncated or oversized data, a missing file or a
// refused URL. The message says what went wrong in words a screen can show.
class MediaError : public std::runtime_error {
 public:
  explicit MediaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
