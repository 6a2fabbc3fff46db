#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/box/box_value.h"

namespace platform {

class AdapterRegistry;

// Reads box values from a bounded span: the store's reader that adapters use. Reading past the
// end throws BoxError("Not enough bytes available.").
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes,
                        const AdapterRegistry* adapters = nullptr)
      : bytes_(bytes), adapters_(adapters) {}

  std::size_t offset() const { return offset_; }
  std::size_t availableBytes() const { return bytes_.size() - offset_; }

  std::uint8_t readByte();
  std::uint32_t readUint32();
  double readDouble();
  // A double truncated toward zero; a value beyond the 64-bit range is clamped, a NaN or an
  // infinity fails.
  std::int64_t readInt();
  // Any non-zero byte is true.
  bool readBool() { return readByte() != 0; }
  // A uint32 byte count and that many bytes of UTF-8; malformed UTF-8 fails.
  std::string readString();
  // A key as BinaryWriter::writeKey writes it; another kind of key or a text key that is not
  // UTF-8 fails.
  BoxKey readKey();
  // One value: its type code and payload. A code with no reader fails with "Cannot read, unknown
  // typeId: <code>. Did you forget to register an adapter?".
  BoxValue read();

 private:
  BoxValue readAtDepth(int depth);
  BoxValue readDateTime(bool withZone);
  BoxValue readBigInt();
  BoxValue readKeyList();
  void require(std::size_t size) const;
  // The next `size` bytes, which the reader moves past.
  std::string_view take(std::size_t size);

  std::span<const std::uint8_t> bytes_;
  const AdapterRegistry* adapters_;
  std::size_t offset_ = 0;
};

// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);
// True when every byte of `text` is ASCII.
bool isAscii(std::string_view text);
// True when `text` is an optional sign and one or more decimal digits.
bool isBigIntText(std::string_view text);

}  // namespace platform
