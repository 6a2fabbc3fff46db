#include "platform/box/box_frame.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/box/binary_reader.h"
#include "platform/box/binary_writer.h"

namespace platform {
namespace {

constexpr std::size_t kMinFrameLength = 8;

std::uint32_t loadUint32(const std::uint8_t* p) {
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

}  // namespace

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt per call.
  while (!bytes.empty()) {
    std::size_t chunk = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    crc = crc32(crc, bytes.data(), static_cast<uInt>(chunk));
    bytes = bytes.subspan(chunk);
  }
  return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> encodeFrame(const BoxKey& key, const BoxValue* value,
                                      const AdapterRegistry* adapters) {
  // 1. Reserve the length, then write the key and the value.
  BinaryWriter writer(adapters);
  writer.writeUint32(0);
  writer.writeKey(key);
  if (value) writer.write(*value);
  // 2. Fill in the length (including the checksum still to come) and append the checksum.
  std::vector<std::uint8_t>& bytes = writer.bytes();
  if (bytes.size() + 4 > std::numeric_limits<std::uint32_t>::max()) {
    throw BoxError("Frame too large.");
  }
  auto length = static_cast<std::uint32_t>(bytes.size() + 4);
  std::memcpy(bytes.data(), &length, 4);
  writer.writeUint32(crc32Of(bytes));
  return writer.take();
}

FrameScan scanFrames(std::span<const std::uint8_t> file) {
  FrameScan scan;
  std::size_t offset = 0;
  while (offset < file.size()) {
    std::size_t left = file.size() - offset;
    // 1-3. The length must be readable, at least 8 and within the file.
    if (left < 4) break;
    std::size_t length = loadUint32(file.data() + offset);
    if (length < kMinFrameLength || length > left) break;
    // 4. The checksum must match.
    auto frame = file.subspan(offset, length);
    if (crc32Of(frame.first(length - 4)) != loadUint32(frame.data() + length - 4)) break;
    // 5. The key; from here on a failure is an error, not damage.
    BinaryReader reader(frame.subspan(4, length - 8));
    FrameLocation location;
    location.key = reader.readKey();
    // 6. The value (if any) runs up to the checksum.
    location.offset = offset;
    location.length = length;
    location.valueOffset = offset + 4 + reader.offset();
    location.valueLength = reader.availableBytes();
    scan.frames.push_back(std::move(location));
    offset += length;
  }
  if (offset < file.size()) scan.damagedAt = offset;
  return scan;
}

}  // namespace platform
