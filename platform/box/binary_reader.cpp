/*
 * Decodes box values from a byte span, where each value is a one-byte type code followed by its
 * payload, and numbers are copied from the bytes in host order. Every read first checks the
 * remaining length through require, so short input throws BoxError instead of running past the
 * span. take hands out views into the span, and the string readers copy them only after validating
 * them. Lists and maps recurse through readAtDepth, which bounds the nesting. Codes from
 * kBoxRecordBase upward go to the registered adapter for that type id, which reads its payload
 * through this same reader.
 */
#include "platform/box/binary_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/box/binary_writer.h"
#include "platform/box/type_adapter.h"

namespace platform {
namespace {

// Nested lists deeper than this are treated as unreadable rather than risking the stack.
constexpr int kMaxDepth = 512;

// Marked noreturn so callers can use it inside a condition and fall through to code that assumes a
// valid adapter.
[[noreturn]] void unknownType(int code) {
  throw BoxError("Cannot read, unknown typeId: " + std::to_string(code) +
                 ". Did you forget to register an adapter?");
}

}  // namespace

// The lead byte fixes how many continuation bytes follow; 0xC0, 0xC1 and anything above 0xF4 are
// rejected outright, because they can only begin overlong or out-of-range sequences.
bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra;
    std::uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // Written as a subtraction because i < size here, so it cannot wrap. For example, "\xE2\x82"
    // at i=0 needs 2 extra bytes but has only 1, so it fails.
    if (extra > bytes.size() - i - 1) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Catches what the lead byte cannot: E0 80 80 decodes to 0, below 0x800, and ED A0 80 decodes
    // to the surrogate 0xD800.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isBigIntText(std::string_view text) {
  // The sign is stripped first, so a lone "-" or "+" leaves an empty text and is rejected.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void BinaryReader::require(std::size_t size) const {
  // Compares against the remaining count instead of offset + size, so a huge size cannot overflow
  // the check.
  if (size > availableBytes()) throw BoxError("Not enough bytes available.");
}

std::string_view BinaryReader::take(std::size_t size) {
  require(size);
  // The view points into the caller's span and stays valid only while that buffer lives.
  std::string_view bytes(reinterpret_cast<const char*>(bytes_.data() + offset_), size);
  offset_ += size;
  return bytes;
}

std::uint8_t BinaryReader::readByte() {
  require(1);
  return bytes_[offset_++];
}

std::uint32_t BinaryReader::readUint32() {
  require(4);
  std::uint32_t value;
  // memcpy avoids an unaligned load.
  std::memcpy(&value, bytes_.data() + offset_, 4);
  offset_ += 4;
  return value;
}

double BinaryReader::readDouble() {
  require(8);
  double value;
  std::memcpy(&value, bytes_.data() + offset_, 8);
  offset_ += 8;
  return value;
}

std::int64_t BinaryReader::readInt() {
  double value = readDouble();
  if (std::isnan(value) || std::isinf(value)) {
    throw BoxError("Unsupported operation: cannot convert " + std::to_string(value) +
                   " to an integer.");
  }
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  // For example, 1e19 clamps to the int64 maximum and -1e19 to the minimum. -2^63 itself passes
  // both tests and casts exactly; -3.7 becomes -3.
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);  // truncates toward zero
}

std::string BinaryReader::readString() {
  std::string_view text = take(readUint32());
  if (!isValidUtf8(text)) throw BoxError("Bad UTF-8 encoding in a text.");
  return std::string(text);
}

BoxKey BinaryReader::readKey() {
  std::uint8_t kind = readByte();
  // A text key's length is a single byte, so at most 255 bytes are read, which matches the
  // writer's limit.
  if (kind == kBoxIntKey) return readUint32();
  if (kind != kBoxTextKey) throw BoxError("Unsupported key type. Frame might be corrupted.");
  std::string_view text = take(readByte());
  if (!isValidUtf8(text)) throw BoxError("Bad UTF-8 encoding in a key.");
  return std::string(text);
}

BoxValue BinaryReader::readDateTime(bool withZone) {
  std::int64_t millis = readInt();
  // A date lies within 100,000,000 days of the epoch.
  constexpr std::int64_t kMaxMillis = 8'640'000'000'000'000;
  // For example, 8,640,000,000,000,001 ms throws.
  if (millis > kMaxMillis || millis < -kMaxMillis) throw BoxError("DateTime out of range.");
  BoxDateTime::Zone zone = BoxDateTime::Zone::unstated;
  // The flag byte exists only for the with-zone code; any non-zero value means UTC.
  if (withZone) zone = readBool() ? BoxDateTime::Zone::utc : BoxDateTime::Zone::local;
  return BoxDateTime{millis, zone};
}

BoxValue BinaryReader::readBigInt() {
  std::string_view text = take(readByte());
  if (!isBigIntText(text)) throw BoxError("Bad BigInt text.");
  return BoxBigInt{std::string(text)};
}

BoxValue BinaryReader::readKeyList() {
  // The key count comes before the box name.
  std::uint32_t count = readUint32();
  std::string_view boxName = take(readByte());
  if (!isAscii(boxName)) throw BoxError("Bad box name in a list of keys.");
  // Checked before reserve, so a corrupt count of four billion with little data throws instead of
  // allocating.
  require(std::size_t{count} * 2);  // every key takes at least two bytes
  BoxKeyList list{.boxName = std::string(boxName)};
  list.keys.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) list.keys.push_back(readKey());
  return BoxValue(std::move(list));
}

BoxValue BinaryReader::read() { return readAtDepth(0); }

BoxValue BinaryReader::readAtDepth(int depth) {
  // depth grows by one per list or map level, and the check runs before any byte of the nested
  // value is read.
  if (depth > kMaxDepth) throw BoxError("Value nested too deeply.");
  std::uint8_t code = readByte();
  switch (code) {
    case kBoxNull:
      return BoxValue();
    case kBoxInt:
      return BoxValue(readInt());
    case kBoxDouble:
      return BoxValue(readDouble());
    case kBoxBool:
      return BoxValue(readBool());
    case kBoxString:
      return BoxValue(readString());
    case kBoxBytes: {
      std::string_view bytes = take(readUint32());
      return BoxValue(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    case kBoxIntList:
    case kBoxDoubleList:
    case kBoxBoolList:
    case kBoxStringList:
    case kBoxList: {
      std::uint32_t count = readUint32();
      // Typed list codes carry bare payloads with no per-element code; a generic list reads a full
      // value per element. This check bounds the reserve that follows.
      require(count);  // every element takes at least one byte
      BoxList list;
      list.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        switch (code) {
          case kBoxIntList:
            list.emplace_back(readInt());
            break;
          case kBoxDoubleList:
            list.emplace_back(readDouble());
            break;
          case kBoxBoolList:
            list.emplace_back(readBool());
            break;
          case kBoxStringList:
            list.emplace_back(readString());
            break;
          default:
            list.push_back(readAtDepth(depth + 1));
        }
      }
      return BoxValue(std::move(list));
    }
    case kBoxMap: {
      std::uint32_t count = readUint32();
      // Each entry has a key and a value of at least one type-code byte each.
      require(std::size_t{count} * 2);
      BoxMap map;
      map.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        // The key is a full value of any type and is read before its value, the same order the
        // writer uses.
        BoxValue key = readAtDepth(depth + 1);
        BoxValue value = readAtDepth(depth + 1);
        map.emplace_back(std::move(key), std::move(value));
      }
      return BoxValue(std::move(map));
    }
    case kBoxKeyList:
      return readKeyList();
    case kBoxDateTime:
    case kBoxDateTimeWithZone:
      return readDateTime(code == kBoxDateTimeWithZone);
    case kBoxBigInt:
      return readBigInt();
    default:
      break;
  }
  // Codes below the base, or any code when no registry was given, cannot be records.
  if (code < kBoxRecordBase || !adapters_) unknownType(code);
  const TypeAdapterBase* adapter = adapters_->byTypeId(code - kBoxRecordBase);
  if (!adapter) unknownType(code);
  // The adapter continues from just after the type code and consumes exactly its own payload.
  return BoxValue(BoxRecord{code - kBoxRecordBase, adapter->readAny(*this)});
}

}  // namespace platform
