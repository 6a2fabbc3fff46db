#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/channels/encodable_value.h"

namespace platform {

// One call of a method over a channel: its name and its arguments (one value, often a map).
struct MethodCall {
  std::string method;
  EncodableValue arguments;

  friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

// The platform's standard method codec over the standard message codec: a call is the method
// name (a string value) followed by the arguments value; a reply is a success envelope (0x00,
// result) or an error envelope (0x01, code, message or null, details, optionally a stack trace).
class StandardMethodCodec {
 public:
  static std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call);
  // Throws CodecError("Invalid method call") for anything but a string and one value.
  static MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes);

  static std::vector<std::uint8_t> encodeSuccessEnvelope(const EncodableValue& result);
  static std::vector<std::uint8_t> encodeErrorEnvelope(
      const std::string& code, const std::optional<std::string>& message = std::nullopt,
      const EncodableValue& details = EncodableValue());
  // The result of a success envelope; an error envelope throws PlatformException with its code,
  // message and details. Throws CodecError("Expected envelope, got nothing") for no bytes and
  // CodecError("Invalid envelope") for any other malformed envelope.
  static EncodableValue decodeEnvelope(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
