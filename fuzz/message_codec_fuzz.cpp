// Feeds arbitrary bytes to the standard message and method codecs: every input must decode or
// fail with CodecError / PlatformException, and whatever decodes must survive a re-encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/channels/codec_error.h"
#include "platform/channels/message_codec.h"
#include "platform/channels/method_codec.h"
#include "platform/channels/platform_exception.h"

using platform::CodecError;
using platform::StandardMessageCodec;
using platform::StandardMethodCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  try {
    platform::EncodableValue value = StandardMessageCodec::decodeMessage(bytes);
    // Encoding what was read and reading it again gives the same value.
    auto encoded = StandardMessageCodec::encodeMessage(value);
    platform::EncodableValue again = StandardMessageCodec::decodeMessage(encoded);
    if (StandardMessageCodec::encodeMessage(again) != encoded) std::abort();
  } catch (const CodecError&) {
  }
  try {
    platform::MethodCall call = StandardMethodCodec::decodeMethodCall(bytes);
    if (StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call)).method !=
        call.method) {
      std::abort();
    }
  } catch (const CodecError&) {
  }
  try {
    StandardMethodCodec::decodeEnvelope(bytes);
  } catch (const CodecError&) {
  } catch (const platform::PlatformException&) {
  }
  return 0;
}
