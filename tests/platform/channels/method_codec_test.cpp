/*
 * Checks StandardMethodCodec against fixed byte sequences for method calls and result envelopes,
 * in both directions. Encoding must match each golden vector exactly, and decoding must give back
 * the original value. Malformed calls and envelopes must each end in a CodecError with one fixed
 * message per kind. An error envelope that decodes correctly surfaces as a PlatformException
 * instead.
 */
#include "platform/channels/method_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/channels/codec_error.h"
#include "platform/channels/platform_exception.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes `bytes` as a call when `call` is true, otherwise as an envelope, and returns the
// CodecError's message. "no error" stands for input that decoded, so a case that wrongly succeeds
// fails the comparison with a readable value.
std::string codecMessageOf(const Bytes& bytes, bool call) {
  try {
    if (call) {
      StandardMethodCodec::decodeMethodCall(bytes);
    } else {
      StandardMethodCodec::decodeEnvelope(bytes);
    }
  } catch (const CodecError& e) {
    return e.message();
  }
  return "no error";
}

TEST(StandardMethodCodecTest, MethodCallIsTheNameThenTheArguments) {
  MethodCall call{"getResult", "{}"};
  // The name string comes first and the argument string "{}" follows, with nothing between or
  // after them.
  Bytes expected = {0x07, 0x09, 'g', 'e', 't', 'R', 'e', 's', 'u', 'l', 't', 0x07, 0x02, '{', '}'};
  EXPECT_EQ(StandardMethodCodec::encodeMethodCall(call), expected);
  EXPECT_EQ(StandardMethodCodec::decodeMethodCall(expected), call);
  // A call without arguments carries a null value.
  EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"m", {}}), (Bytes{0x07, 0x01, 'm', 0x00}));
}

TEST(StandardMethodCodecTest, MalformedCallsAreInvalid) {
  // Each case must be refused as a whole call. The "trailing bytes" case is a well-formed call
  // plus one extra byte, so decoding has to consume the input exactly.
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"name is not a string", {0x03, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {"arguments missing", {0x07, 0x01, 'm'}},
      {"trailing bytes", {0x07, 0x01, 'm', 0x00, 0x00}},
      {"arguments corrupt", {0x07, 0x01, 'm', 0x0F}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codecMessageOf(bytes, true), "Invalid method call");
  }
}

TEST(StandardMethodCodecTest, EnvelopesHaveTheirGoldenBytes) {
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope({}), (Bytes{0x00, 0x00}));
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(true), (Bytes{0x00, 0x01}));
  // An error envelope holds the code, the message and the details in that order; with no details
  // given, the last value encodes as null.
  Bytes error = {0x01, 0x07, 0x05, 'e', 'r', 'r', 'o', 'r', 0x07, 0x04, 'b', 'o', 'o', 'm', 0x00};
  EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("error", "boom"), error);
  // A message of std::nullopt encodes as null, and the integer details follow it.
  EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("c", std::nullopt, 1),
            (Bytes{0x01, 0x07, 0x01, 'c', 0x00, 0x03, 0x01, 0x00, 0x00, 0x00}));
}

TEST(StandardMethodCodecTest, ErrorEnvelopeDecodesToPlatformException) {
  auto bytes = StandardMethodCodec::encodeErrorEnvelope("bad", "went wrong", EncodableList{1});
  try {
    StandardMethodCodec::decodeEnvelope(bytes);
    FAIL() << "no exception";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "bad");
    EXPECT_EQ(e.message(), "went wrong");
    EXPECT_EQ(e.details(), EncodableValue(EncodableList{1}));
    // what() lists code, message and details, then a fourth field that is null because this
    // envelope carries none.
    EXPECT_STREQ(e.what(), "PlatformException(bad, went wrong, [1], null)");
  }
  // A newer sender's trailing stack trace is accepted.
  bytes.insert(bytes.end(), {0x07, 0x01, 's'});
  // With one more string after the details, the envelope still throws PlatformException rather
  // than a CodecError for extra bytes.
  EXPECT_THROW(StandardMethodCodec::decodeEnvelope(bytes), PlatformException);
  // A success envelope decodes to its bare value.
  EXPECT_EQ(StandardMethodCodec::decodeEnvelope(Bytes{0x00, 0x07, 0x01, 'r'}), EncodableValue("r"));
}

TEST(StandardMethodCodecTest, MalformedEnvelopesAreInvalid) {
  // Empty input has its own message, unlike every other malformed case here.
  EXPECT_EQ(codecMessageOf({}, false), "Expected envelope, got nothing");
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"unknown kind", {0x02, 0x00}},
      {"success without a value", {0x00}},
      {"success with trailing bytes", {0x00, 0x00, 0x00}},
      {"error code not a string", {0x01, 0x03, 0, 0, 0, 0, 0x00, 0x00}},
      {"error message not a string", {0x01, 0x07, 0x01, 'c', 0x01, 0x00}},
      {"error details missing", {0x01, 0x07, 0x01, 'c', 0x00}},
      {"stack trace not a string", {0x01, 0x07, 0x01, 'c', 0x00, 0x00, 0x01}},
      {"corrupt value", {0x00, 0x07, 0x09, 'a'}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codecMessageOf(bytes, false), "Invalid envelope");
  }
}

}  // namespace
}  // namespace platform
