/*
 * Encodes box values into a growing byte buffer as the reverse of BinaryReader: a one-byte type
 * code, then the payload, with numbers copied in host order that the static_assert ties to
 * little-endian. Fields whose length the format stores in one byte (text keys, BigInt texts, box
 * names) are checked before any of the value is written. Lists are always written with the generic
 * list code, one full value per element, so the typed list codes the reader accepts are never
 * produced here. Records go to the adapter registered for their type id.
 */
#include "platform/box/binary_writer.h"

#include <bit>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/box/binary_reader.h"
#include "platform/box/type_adapter.h"

namespace platform {

static_assert(std::endian::native == std::endian::little,
              "box files are little-endian and numbers are copied in host order");

void BinaryWriter::writeBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void BinaryWriter::writeUint32(std::uint32_t value) { writeBytes(&value, sizeof value); }

void BinaryWriter::writeDouble(double value) { writeBytes(&value, sizeof value); }

void BinaryWriter::writeString(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw BoxError("Text too long.");
  writeUint32(static_cast<std::uint32_t>(text.size()));
  writeBytes(text.data(), text.size());
}

void BinaryWriter::writeKey(const BoxKey& key) {
  if (const auto* text = std::get_if<std::string>(&key)) {
    // The length goes in one byte, and the UTF-8 check mirrors the reader's, so any key written
    // here reads back.
    if (text->size() > 255) throw BoxError("Key \"" + *text + "\" is longer than 255 bytes.");
    if (!isValidUtf8(*text)) throw BoxError("Key is not valid UTF-8.");
    writeByte(kBoxTextKey);
    writeByte(static_cast<std::uint8_t>(text->size()));
    writeBytes(text->data(), text->size());
  } else {
    writeByte(kBoxIntKey);
    writeUint32(std::get<std::uint32_t>(key));
  }
}

void BinaryWriter::write(const BoxValue& value) {
  std::visit(
      [this](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          writeByte(kBoxNull);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          writeByte(kBoxInt);
          writeInt(v);
        } else if constexpr (std::is_same_v<T, double>) {
          writeByte(kBoxDouble);
          writeDouble(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          writeByte(kBoxBool);
          writeBool(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          writeByte(kBoxString);
          writeString(v);
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          writeByte(kBoxBytes);
          writeUint32(static_cast<std::uint32_t>(v.size()));
          writeBytes(v.data(), v.size());
        } else if constexpr (std::is_same_v<T, BoxList>) {
          writeByte(kBoxList);
          writeUint32(static_cast<std::uint32_t>(v.size()));
          for (const auto& element : v) write(element);
        } else if constexpr (std::is_same_v<T, BoxMap>) {
          writeByte(kBoxMap);
          writeUint32(static_cast<std::uint32_t>(v.size()));
          for (const auto& [key, element] : v) {
            // Keys are written as full values, matching the reader's readAtDepth call for map
            // keys.
            write(key);
            write(element);
          }
        } else if constexpr (std::is_same_v<T, BoxDateTime>) {
          // The code carries whether a zone follows. For example, a UTC time writes the with-zone
          // code, the millis, then a true byte; an unstated zone writes no flag byte at all.
          writeByte(v.zone == BoxDateTime::Zone::unstated ? kBoxDateTime : kBoxDateTimeWithZone);
          writeInt(v.millisecondsSinceEpoch);
          if (v.zone != BoxDateTime::Zone::unstated) writeBool(v.zone == BoxDateTime::Zone::utc);
        } else if constexpr (std::is_same_v<T, BoxBigInt>) {
          // The text's length goes in one byte.
          if (v.text.size() > 255 || !isBigIntText(v.text)) {
            throw BoxError("Cannot write a BigInt of text \"" + v.text + "\".");
          }
          writeByte(kBoxBigInt);
          writeByte(static_cast<std::uint8_t>(v.text.size()));
          writeBytes(v.text.data(), v.text.size());
        } else if constexpr (std::is_same_v<T, BoxKeyList>) {
          if (v.boxName.size() > 255 || !isAscii(v.boxName)) {
            throw BoxError("Box name \"" + v.boxName + "\" is not ASCII of at most 255 bytes.");
          }
          writeByte(kBoxKeyList);
          // The count precedes the name because the reader takes them in that order.
          writeUint32(static_cast<std::uint32_t>(v.keys.size()));
          writeByte(static_cast<std::uint8_t>(v.boxName.size()));
          writeBytes(v.boxName.data(), v.boxName.size());
          for (const BoxKey& key : v.keys) writeKey(key);
        } else {
          // Reaching this branch means every other variant alternative was handled, so a new
          // alternative added to BoxValue fails to compile here until it gets a branch.
          static_assert(std::is_same_v<T, BoxRecord>);
          const TypeAdapterBase* adapter = adapters_ ? adapters_->byTypeId(v.typeId) : nullptr;
          if (!adapter) {
            throw BoxError("Cannot write, unknown type: no adapter registered for typeId " +
                           std::to_string(v.typeId) + ".");
          }
          // The reader subtracts kBoxRecordBase from this code to recover the type id.
          writeByte(static_cast<std::uint8_t>(kBoxRecordBase + v.typeId));
          adapter->writeAny(*this, v.value);
        }
      },
      value.variant());
}

}  // namespace platform
