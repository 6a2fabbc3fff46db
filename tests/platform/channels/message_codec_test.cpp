/*
 * Checks StandardMessageCodec's encodeMessage and decodeMessage against hand-written byte
 * sequences: each golden must encode to exactly its bytes and decode back to an equal value. Other
 * tests cover top-level and nested null, narrowing of small int64 values, a nested round trip, and
 * a set of malformed inputs. Each malformed input must raise CodecError with one fixed message,
 * including a nesting too deep to decode, which must fail without using up the stack.
 */
#include "platform/channels/message_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/channels/codec_error.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes a by value and appends b, so an expected header and payload can be joined without changing
// either operand.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies text byte for byte, giving the string payloads of the size goldens.
Bytes ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

// One case: a label shown through SCOPED_TRACE, a value, and the exact bytes it must encode to.
struct Golden {
  const char* name;
  EncodableValue value;
  Bytes bytes;
};

// Expected bytes worked out by hand from the codec's rules: type byte, little-endian payload,
// sizes in 1/3/5 bytes, padding measured from the start of the message.
std::vector<Golden> goldens() {
  // The size cases sit on both sides of each width change, 253 against 254 and 0xFFFF (65,535)
  // against 0x10000 (65,536), so a wrong threshold sends one of each pair to the wrong width. The
  // map case lists "b" before "a", so output that sorts keys would fail.
  return {
      {"true", true, {0x01}},
      {"false", false, {0x02}},
      {"int32", 1, {0x03, 0x01, 0x00, 0x00, 0x00}},
      {"negative int32", -2, {0x03, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"int64 beyond int32",
       std::int64_t{0x80000000},
       {0x04, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
      {"float64 padded to 8",
       1.0,
       {0x06, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
      {"string", "hi", {0x07, 0x02, 'h', 'i'}},
      {"utf-8 string", "\xC3\xA9", {0x07, 0x02, 0xC3, 0xA9}},
      {"size 253 in one byte", std::string(253, 'a'),
       Bytes{0x07, 0xFD} + ascii(std::string(253, 'a'))},
      {"size 254 in three bytes", std::string(254, 'a'),
       Bytes{0x07, 0xFE, 0xFE, 0x00} + ascii(std::string(254, 'a'))},
      {"size 0xFFFF in three bytes", std::string(0xFFFF, 'b'),
       Bytes{0x07, 0xFE, 0xFF, 0xFF} + ascii(std::string(0xFFFF, 'b'))},
      {"size 0x10000 in five bytes", std::string(0x10000, 'c'),
       Bytes{0x07, 0xFF, 0x00, 0x00, 0x01, 0x00} + ascii(std::string(0x10000, 'c'))},
      {"uint8 list", std::vector<std::uint8_t>{1, 2}, {0x08, 0x02, 0x01, 0x02}},
      {"int32 list padded to 4", std::vector<std::int32_t>{1}, {0x09, 0x01, 0, 0, 1, 0, 0, 0}},
      {"int64 list padded to 8",
       std::vector<std::int64_t>{-1},
       {0x0A, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"float32 list padded to 4",
       std::vector<float>{1.0f},
       {0x0E, 0x01, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
      {"float64 list padded to 8",
       std::vector<double>{2.0},
       {0x0B, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}},
      {"empty list", EncodableList{}, {0x0C, 0x00}},
      {"float inside a list aligns from the message start",
       EncodableList{1.5},
       {0x0C, 0x01, 0x06, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
      {"map keeps entry order",
       EncodableMap{{"b", nullptr}, {"a", 7}},
       {0x0D, 0x02, 0x07, 0x01, 'b', 0x00, 0x07, 0x01, 'a', 0x03, 0x07, 0x00, 0x00, 0x00}},
  };
}

TEST(StandardMessageCodecTest, EncodesAndDecodesGoldenBytes) {
  for (const Golden& golden : goldens()) {
    SCOPED_TRACE(golden.name);
    // Each golden is checked both ways, so encode and decode must agree on the same bytes.
    EXPECT_EQ(StandardMessageCodec::encodeMessage(golden.value), golden.bytes);
    EXPECT_EQ(StandardMessageCodec::decodeMessage(golden.bytes), golden.value);
  }
}

TEST(StandardMessageCodecTest, NullIsNoBytesAndInsideAListIsTypeZero) {
  // A top-level null encodes to no bytes and an empty message decodes to null, while a null inside
  // a list still takes a type byte.
  EXPECT_TRUE(StandardMessageCodec::encodeMessage(EncodableValue()).empty());
  EXPECT_TRUE(StandardMessageCodec::decodeMessage({}).isNull());
  EXPECT_EQ(StandardMessageCodec::encodeMessage(EncodableList{nullptr}), (Bytes{0x0C, 0x01, 0x00}));
}

TEST(StandardMessageCodecTest, SmallInt64GoesOutAsInt32AndLargeIntReadsAsText) {
  // An int64 of 5 fits in 32 bits and goes out in the five-byte int32 form.
  EXPECT_EQ(StandardMessageCodec::encodeMessage(std::int64_t{5}),
            (Bytes{0x03, 0x05, 0x00, 0x00, 0x00}));
  // Bytes of this type decode to their text, here "1f", not to a number.
  EXPECT_EQ(StandardMessageCodec::decodeMessage(Bytes{0x05, 0x02, '1', 'f'}), EncodableValue("1f"));
}

TEST(StandardMessageCodecTest, NestedValuesRoundTrip) {
  // Mixes every value kind at several depths, including a non-string map key and an empty byte
  // list, so decode must rebuild the exact structure encode wrote.
  EncodableValue value = EncodableMap{
      {"list", EncodableList{1, std::int64_t{1} << 40, 2.5, "x", nullptr, true}},
      {3, EncodableMap{{"deep", std::vector<double>{0.5, -0.25}}}},
      {"bytes", std::vector<std::uint8_t>{}},
      {"ints", std::vector<std::int32_t>{-1, 0, 1}},
      {"floats", std::vector<float>{1.5f}},
      {"longs", std::vector<std::int64_t>{std::int64_t{1} << 50}},
  };
  auto bytes = StandardMessageCodec::encodeMessage(value);
  EXPECT_EQ(StandardMessageCodec::decodeMessage(bytes), value);
}

TEST(StandardMessageCodecTest, CorruptBytesAreRejected) {
  // Each case breaks a different check: an unknown type, too few payload bytes, a size larger than
  // what remains, a missing element, or bytes left after a complete value.
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"unknown type byte", {0x0F}},
      {"custom type byte", {0x80}},
      {"truncated int32", {0x03, 0x01, 0x00}},
      {"truncated int64", {0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"float64 without its padding", {0x06, 0x00, 0x00}},
      {"float64 cut short", {0x06, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
      {"string size past the end", {0x07, 0x05, 'a'}},
      {"three-byte size cut short", {0x07, 0xFE, 0x01}},
      {"five-byte size past the end", {0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
      {"huge list size", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {"huge map size", {0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00}},
      {"list element missing", {0x0C, 0x02, 0x00}},
      {"map value missing", {0x0D, 0x01, 0x00}},
      {"int32 list past the end", {0x09, 0x02, 0, 0, 1, 0, 0, 0}},
      {"float64 list huge size",
       {0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"trailing bytes", {0x00, 0x00}},
      {"trailing bytes after a list", {0x0C, 0x00, 0x01}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // A case that decodes adds a failure; an exception of any other type leaves the try and fails
    // the test.
    try {
      StandardMessageCodec::decodeMessage(bytes);
      ADD_FAILURE() << "decoded without an error";
    } catch (const CodecError& e) {
      EXPECT_EQ(e.message(), "Message corrupted");
      EXPECT_STREQ(e.what(), "FormatException: Message corrupted");
    }
  }
}

TEST(StandardMessageCodecTest, DeepNestingIsRejectedWithoutExhaustingTheStack) {
  Bytes bytes;
  // Each pair opens a one-element list and the final byte is its null element, giving 100,000
  // levels; the decoder must throw CodecError rather than recurse until the stack runs out.
  for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {0x0C, 0x01});
  bytes.push_back(0x00);
  EXPECT_THROW(StandardMessageCodec::decodeMessage(bytes), CodecError);
}

}  // namespace
}  // namespace platform
