/*
 * Checks the box binary format: the type code and payload bytes of each kind of value, how
 * integers are read back, the error text for each kind of unreadable input, the values the writer
 * refuses, and the CRC-32 checksum and layout of the frames built on these values. encode and
 * readError wrap BinaryWriter and BinaryReader for the tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/box/binary_reader.h"
#include "platform/box/binary_writer.h"
#include "platform/box/box_frame.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(const BoxValue& value) {
  BinaryWriter writer;
  writer.write(value);
  return writer.take();
}

// Only a BoxError is turned into its message. Any other exception leaves the helper, and input
// that reads without throwing gives "no error".
std::string readError(const Bytes& bytes) {
  try {
    BinaryReader reader(bytes);
    reader.read();
  } catch (const BoxError& e) {
    return e.what();
  }
  return "no error";
}

TEST(BinaryValueTest, ValuesHaveTheirTypeCodeAndPayload) {
  struct Case {
    const char* name;
    BoxValue value;
    Bytes bytes;
  };
  // Integers have their own type code but carry an 8-byte double payload. Texts, lists, maps and
  // key lists carry a 4-byte count, while big integers and box names use a single length byte.
  std::vector<Case> cases = {
      {"null", nullptr, {0x00}},
      {"integer as a double", 7, {0x01, 0, 0, 0, 0, 0, 0, 0x1C, 0x40}},
      {"negative integer", -1, {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF}},
      {"double", 0.5, {0x02, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
      {"flag", true, {0x03, 0x01}},
      {"text with its byte count", "h\xC3\xA9", {0x04, 0x03, 0, 0, 0, 'h', 0xC3, 0xA9}},
      {"empty text", "", {0x04, 0, 0, 0, 0}},
      {"list",
       BoxList{1, nullptr},
       {0x0A, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x00}},
      {"map", BoxMap{{"a", false}}, {0x0B, 0x01, 0, 0, 0, 0x04, 0x01, 0, 0, 0, 'a', 0x03, 0x00}},
      {"date without a zone",
       BoxDateTime{1700000000000},
       {0x10, 0x00, 0x00, 0x80, 0x56, 0xFE, 0xBC, 0x78, 0x42}},
      {"date in UTC",
       BoxDateTime{1700000000000, BoxDateTime::Zone::utc},
       {0x12, 0x00, 0x00, 0x80, 0x56, 0xFE, 0xBC, 0x78, 0x42, 0x01}},
      {"earliest date, local time",
       BoxDateTime{-8640000000000000, BoxDateTime::Zone::local},
       {0x12, 0x00, 0x00, 0xDC, 0xC2, 0x08, 0xB2, 0x3E, 0xC3, 0x00}},
      {"big integer with a length byte", BoxBigInt{"-123"}, {0x11, 0x04, '-', '1', '2', '3'}},
      {"keys of another box: count, name, keys",
       BoxKeyList{"other", {std::uint32_t{7}, "id"}},
       {0x0C, 0x02, 0,    0, 0, 0x05, 'o',  't',  'h', 'e',
        'r',  0x00, 0x07, 0, 0, 0,    0x01, 0x02, 'i', 'd'}},
      {"no keys of another box", BoxKeyList{"b", {}}, {0x0C, 0, 0, 0, 0, 0x01, 'b'}},
      {"big integer inside a list",
       BoxList{BoxBigInt{"5"}},
       {0x0A, 0x01, 0, 0, 0, 0x11, 0x01, '5'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode(c.value), c.bytes);
    BinaryReader reader(c.bytes);
    // A read value is compared by encoding it again, so reading must give back exactly the bytes
    // it started from.
    EXPECT_EQ(encode(reader.read()), c.bytes);
    // Nothing may be left unread after the single value.
    EXPECT_EQ(reader.availableBytes(), 0u);
  }
}

TEST(BinaryValueTest, IntegersReadBackTruncatedTowardZero) {
  struct Case {
    double stored;
    std::int64_t read;
  };
  // 7.9 reads as 7 and -7.9 as -7. Values of ±1e300 are past the int64 range, so they are clamped
  // to its maximum and minimum.
  for (Case c :
       {Case{7.9, 7}, Case{-7.9, -7}, Case{1e300, std::numeric_limits<std::int64_t>::max()},
        Case{-1e300, std::numeric_limits<std::int64_t>::min()}}) {
    BinaryWriter writer;
    // Writing the type code and double by hand puts fractional and out-of-range values under the
    // integer code, which write(BoxValue) would not produce.
    writer.writeByte(kBoxInt);
    writer.writeDouble(c.stored);
    BinaryReader reader(writer.bytes());
    EXPECT_EQ(reader.read().get<std::int64_t>(), c.read) << c.stored;
  }
  BinaryWriter nan;
  nan.writeByte(kBoxInt);
  nan.writeDouble(std::nan(""));
  // A NaN stored under the integer code has no integer to become, so reading it must fail.
  EXPECT_NE(readError(nan.bytes()), "no error");
}

TEST(BinaryValueTest, AnyNonZeroFlagByteIsTrue) {
  // The second byte is 0x02, not 0x01, yet it still reads as true.
  Bytes bytes = {0x03, 0x02};
  BinaryReader reader(bytes);
  EXPECT_TRUE(reader.read().get<bool>());
}

TEST(BinaryValueTest, UnreadableValuesFailWithTheirTexts) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  // Lengths that ask for more than is left, including counts near 2^32 for lists, maps and key
  // lists, fail with the same "Not enough bytes" text. Type codes with no built-in meaning and no
  // registered adapter name their decimal value.
  std::vector<Case> cases = {
      {"empty", {}, "Not enough bytes available."},
      {"short double", {0x02, 0, 0}, "Not enough bytes available."},
      {"text past the end", {0x04, 0x05, 0, 0, 0, 'a'}, "Not enough bytes available."},
      {"huge list count", {0x0A, 0xFF, 0xFF, 0xFF, 0xFF}, "Not enough bytes available."},
      {"huge map count", {0x0B, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, "Not enough bytes available."},
      {"unknown code",
       {0x0D},
       "Cannot read, unknown typeId: 13. Did you forget to register an adapter?"},
      {"unregistered record",
       {0x21},
       "Cannot read, unknown typeId: 33. Did you forget to register an adapter?"},
      {"malformed utf-8", {0x04, 0x02, 0, 0, 0, 0xC3, 0x28}, "Bad UTF-8 encoding in a text."},
      {"overlong utf-8", {0x04, 0x02, 0, 0, 0, 0xC0, 0x80}, "Bad UTF-8 encoding in a text."},
      {"surrogate in utf-8",
       {0x04, 0x03, 0, 0, 0, 0xED, 0xA0, 0x80},
       "Bad UTF-8 encoding in a text."},
      {"date cut short", {0x10, 0x00, 0x00, 0x80}, "Not enough bytes available."},
      {"date without its zone flag",
       {0x12, 0x00, 0x00, 0x80, 0x56, 0xFE, 0xBC, 0x78, 0x42},
       "Not enough bytes available."},
      {"date a millisecond past the last",
       {0x10, 0x01, 0x00, 0xDC, 0xC2, 0x08, 0xB2, 0x3E, 0x43},
       "DateTime out of range."},
      {"big integer past the end", {0x11, 0x05, '1', '2'}, "Not enough bytes available."},
      {"big integer of no digits", {0x11, 0x00}, "Bad BigInt text."},
      {"big integer of a sign alone", {0x11, 0x01, '-'}, "Bad BigInt text."},
      {"big integer with a letter", {0x11, 0x02, '1', 'x'}, "Bad BigInt text."},
      {"more keys than bytes",
       {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'b'},
       "Not enough bytes available."},
      {"box name past the end", {0x0C, 0, 0, 0, 0, 0x05, 'b'}, "Not enough bytes available."},
      {"box name not ascii", {0x0C, 0, 0, 0, 0, 0x01, 0xC3}, "Bad box name in a list of keys."},
      {"key of kind 2",
       {0x0C, 0x01, 0, 0, 0, 0x01, 'b', 0x02, 0x00},
       "Unsupported key type. Frame might be corrupted."},
      {"text key not utf-8",
       {0x0C, 0x01, 0, 0, 0, 0x01, 'b', 0x01, 0x01, 0xFF},
       "Bad UTF-8 encoding in a key."},
      {"number key cut short",
       {0x0C, 0x01, 0, 0, 0, 0x01, 'b', 0x00, 0x07, 0x00},
       "Not enough bytes available."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readError(c.bytes), c.error) << c.name;
  }
}

// Each value here is refused at write time because the reader would reject it. A big integer of
// 256 digits does not fit its one-byte length, "1.5" is not an integer, the box name is not ASCII,
// and a 256-character key is too long.
TEST(BinaryValueTest, ValuesThatCouldNotBeReadBackAreNotWritten) {
  for (const BoxValue& value : {BoxValue(BoxBigInt{std::string(256, '9')}),
                                BoxValue(BoxBigInt{"1.5"}), BoxValue(BoxKeyList{"b\xC3\xB6", {}}),
                                BoxValue(BoxKeyList{"b", {std::string(256, 'k')}})}) {
    BinaryWriter writer;
    EXPECT_THROW(writer.write(value), BoxError);
  }
}

TEST(BoxFrameTest, CrcIsZlibsAndFramesCarryLengthKeyValueAndChecksum) {
  const std::string digits = "123456789";
  // This is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(crc32Of(Bytes(digits.begin(), digits.end())), 0xCBF43926u);

  BoxValue value = 7;
  // Passing a null adapter registry is enough here because the value is a plain integer, not a
  // record.
  Bytes frame = encodeFrame(std::string("k"), &value, nullptr);
  // The first four bytes hold 20, the whole frame's length: the 16 bytes shown plus the 4 checksum
  // bytes.
  Bytes body = {20, 0, 0, 0, 0x01, 0x01, 'k', 0x01, 0, 0, 0, 0, 0, 0, 0x1C, 0x40};
  std::uint32_t crc = crc32Of(body);
  Bytes expected = body;
  // The checksum covers the length and body, and is appended least significant byte first.
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  EXPECT_EQ(frame, expected);

  // An integer key is kind 0 and a uint32; a deletion ends right after the key.
  Bytes deletion = encodeFrame(std::uint32_t{5}, nullptr, nullptr);
  // A deletion frame is 13 bytes: 4 for the length, 1 for the key kind, 4 for the uint32 key and 4
  // for the checksum.
  EXPECT_EQ(Bytes(deletion.begin(), deletion.begin() + 9), (Bytes{13, 0, 0, 0, 0x00, 5, 0, 0, 0}));
  // scanFrames must see the frame as whole, with an empty value and no damage position.
  FrameScan scan = scanFrames(deletion);
  ASSERT_EQ(scan.frames.size(), 1u);
  EXPECT_EQ(scan.frames[0].valueLength, 0u);
  EXPECT_FALSE(scan.damagedAt);
}

}  // namespace
}  // namespace platform
