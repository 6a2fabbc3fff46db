#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Bytes that are not a valid encoding of a message, method call or envelope. The message is the
// codec's fixed text ("Message corrupted", "Invalid method call", "Invalid envelope",
// "Expected envelope, got nothing"); the text form is "FormatException: " followed by it.
class CodecError : public std::runtime_error {
 public:
  explicit CodecError(const std::string& message)
      : std::runtime_error("FormatException: " + message), message_(message) {}

  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace platform
