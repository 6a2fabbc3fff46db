#pragma once

#include <exception>
#include <optional>
#include <string>

#include "platform/channels/encodable_value.h"

namespace platform {

// A failure reported across a platform channel: an error code, an optional message and optional
// details. A method-call handler throws it to answer with an error envelope; a caller receives it
// for an error envelope. Text form: "PlatformException(code, message, details, null)".
class PlatformException : public std::exception {
 public:
  explicit PlatformException(std::string code, std::optional<std::string> message = std::nullopt,
                             EncodableValue details = EncodableValue());

  const std::string& code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }
  const EncodableValue& details() const { return details_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string code_;
  std::optional<std::string> message_;
  EncodableValue details_;
  std::string text_;
};

// A handler that has no implementation for a call; the reply is empty (no envelope at all).
class MissingPluginException : public std::exception {
 public:
  explicit MissingPluginException(std::optional<std::string> message = std::nullopt);
  const std::optional<std::string>& message() const { return message_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::optional<std::string> message_;
  std::string text_;
};

}  // namespace platform
