#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/box/box_value.h"

namespace platform {

class AdapterRegistry;

// Value type codes of the box file.
enum BoxTypeCode : std::uint8_t {
  kBoxNull = 0,
  kBoxInt = 1,
  kBoxDouble = 2,
  kBoxBool = 3,
  kBoxString = 4,
  kBoxBytes = 5,
  kBoxIntList = 6,
  kBoxDoubleList = 7,
  kBoxBoolList = 8,
  kBoxStringList = 9,
  kBoxList = 10,
  kBoxMap = 11,
  kBoxKeyList = 12,
  kBoxDateTime = 16,
  kBoxBigInt = 17,
  kBoxDateTimeWithZone = 18,
  kBoxRecordBase = 32,  // + the adapter's type id
};

// Kinds of key, written in front of a key.
enum BoxKeyKind : std::uint8_t {
  kBoxIntKey = 0,
  kBoxTextKey = 1,
};

// Writes box values into a byte buffer, little-endian: the store's writer that adapters use.
class BinaryWriter {
 public:
  // `adapters` writes records; without it a record fails with BoxError.
  explicit BinaryWriter(const AdapterRegistry* adapters = nullptr) : adapters_(adapters) {}

  void writeByte(std::uint8_t byte) { bytes_.push_back(byte); }
  void writeBytes(const void* data, std::size_t size);
  void writeUint32(std::uint32_t value);
  // An integer is stored as an IEEE-754 double: exact within ±2^53.
  void writeInt(std::int64_t value) { writeDouble(static_cast<double>(value)); }
  void writeDouble(double value);
  void writeBool(bool value) { writeByte(value ? 1 : 0); }
  // A uint32 byte count, then the UTF-8 bytes.
  void writeString(std::string_view text);
  // A key: kind 1, a length byte and the UTF-8 bytes of a text (at most 255), or kind 0 and a
  // uint32. Throws BoxError for a text key that is too long or not UTF-8.
  void writeKey(const BoxKey& key);
  // One value: its type code, then its payload.
  void write(const BoxValue& value);

  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  const AdapterRegistry* adapters_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
