#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/channels/encodable_value.h"

namespace platform {

// Appends the standard codec's encoding to a growing buffer. Alignment is measured from the
// start of the buffer, so one writer holds exactly one whole message.
class CodecWriter {
 public:
  void writeByte(std::uint8_t byte) { bytes_.push_back(byte); }
  void writeBytes(const void* data, std::size_t size);
  // Pads with zero bytes until the buffer's length is a multiple of `alignment`.
  void align(std::size_t alignment);
  // A size in 1, 3 or 5 bytes: below 254 one byte; up to 0xFFFF 254 and a uint16; else 255 and a
  // uint32.
  void writeSize(std::size_t size);
  // One value: its type byte and payload.
  void writeValue(const EncodableValue& value);

  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads the standard codec's encoding from a whole message; every read checks the bounds and a
// failure throws CodecError("Message corrupted").
class CodecReader {
 public:
  explicit CodecReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool hasRemaining() const { return offset_ < bytes_.size(); }
  std::size_t offset() const { return offset_; }
  std::uint8_t readByte();
  void readBytes(void* out, std::size_t size);
  void align(std::size_t alignment);
  std::size_t readSize();
  // One value: its type byte and payload.
  EncodableValue readValue();

 private:
  EncodableValue readValueOfType(std::uint8_t type, int depth);
  EncodableValue readValueAtDepth(int depth);
  // Throws unless `count` elements of `elementSize` bytes remain.
  void require(std::size_t count, std::size_t elementSize) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// The platform's standard message codec (facts: type bytes 0-14, little-endian, sizes in 1, 3 or
// 5 bytes, float64 and typed lists aligned from the start of the message).
class StandardMessageCodec {
 public:
  // The bytes of `value`; a null value is no bytes at all.
  static std::vector<std::uint8_t> encodeMessage(const EncodableValue& value);
  // The value in `bytes`; no bytes decode to null. Trailing bytes, an unknown type byte or a value
  // that runs past the end throw CodecError("Message corrupted").
  static EncodableValue decodeMessage(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
