/*
 * Frames method calls and replies on top of the message codec. A call is two values, the method
 * name then the arguments. An envelope is byte 0 and a result, or byte 1 and code, message and
 * details. Decoding turns every codec failure into one fixed error text, and an error envelope
 * reaches the caller as a thrown PlatformException.
 */
#include "platform/channels/method_codec.h"

#include "platform/channels/codec_error.h"
#include "platform/channels/message_codec.h"
#include "platform/channels/platform_exception.h"

namespace platform {

std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  CodecWriter writer;
  writer.writeValue(EncodableValue(call.method));
  writer.writeValue(call.arguments);
  return writer.take();
}

MethodCall StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes) {
  try {
    CodecReader reader(bytes);
    EncodableValue method = reader.readValue();
    EncodableValue arguments = reader.readValue();
    // Empty or truncated input fails inside readValue and is reported with the same text by the
    // catch below.
    if (!method.is<std::string>() || reader.hasRemaining()) throw CodecError("Invalid method call");
    return MethodCall{method.get<std::string>(), std::move(arguments)};
  } catch (const CodecError&) {
    throw CodecError("Invalid method call");
  }
}

std::vector<std::uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) {
  CodecWriter writer;
  // The kind byte counts toward alignment, so a double result has its type byte at 1, then
  // padding, then the value at offset 8.
  writer.writeByte(0);
  writer.writeValue(result);
  return writer.take();
}

std::vector<std::uint8_t> StandardMethodCodec::encodeErrorEnvelope(
    const std::string& code, const std::optional<std::string>& message,
    const EncodableValue& details) {
  CodecWriter writer;
  writer.writeByte(1);
  writer.writeValue(EncodableValue(code));
  // An absent message is written as null, which decodeEnvelope accepts alongside text.
  writer.writeValue(message ? EncodableValue(*message) : EncodableValue());
  writer.writeValue(details);
  return writer.take();
}

EncodableValue StandardMethodCodec::decodeEnvelope(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw CodecError("Expected envelope, got nothing");
  // Declared outside the try so the final throw can use them after every codec error has been
  // translated.
  EncodableValue code;
  EncodableValue message;
  EncodableValue details;
  try {
    CodecReader reader(bytes);
    std::uint8_t kind = reader.readByte();
    if (kind == 0) {
      EncodableValue result = reader.readValue();
      if (!reader.hasRemaining()) return result;
      throw CodecError("Invalid envelope");
    }
    if (kind != 1) throw CodecError("Invalid envelope");
    code = reader.readValue();
    message = reader.readValue();
    details = reader.readValue();
    // A newer sender adds a stack trace as text; it is read and dropped.
    if (reader.hasRemaining() && !reader.readValue().is<std::string>()) {
      throw CodecError("Invalid envelope");
    }
    if (reader.hasRemaining() || !code.is<std::string>() ||
        !(message.isNull() || message.is<std::string>())) {
      throw CodecError("Invalid envelope");
    }
  } catch (const CodecError&) {
    throw CodecError("Invalid envelope");
  }
  // Reached only for a well-formed error envelope; it is thrown outside the try, so it is never
  // rewritten as "Invalid envelope".
  throw PlatformException(
      code.get<std::string>(),
      message.isNull() ? std::nullopt : std::optional<std::string>(message.get<std::string>()),
      std::move(details));
}

}  // namespace platform
