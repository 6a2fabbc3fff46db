#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/box/box_value.h"

namespace platform {

class AdapterRegistry;

// The standard CRC-32 (zlib's: reflected 0xEDB88320, register and result inverted).
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes);

// One frame of a box file: uint32 length L (whole frame), the key (kind 1: length byte and
// UTF-8; kind 0: uint32), the value's type code and payload (none for a deletion) and the CRC-32
// of the first L - 4 bytes. `value` null makes a deletion frame.
std::vector<std::uint8_t> encodeFrame(const BoxKey& key, const BoxValue* value,
                                      const AdapterRegistry* adapters);

// Where one intact frame sits in the file.
struct FrameLocation {
  BoxKey key;
  std::size_t offset = 0;
  std::size_t length = 0;
  std::size_t valueOffset = 0;  // from the start of the file
  std::size_t valueLength = 0;  // 0 for a deletion
};

// The intact frames from the start of a file, and where the first damaged one begins.
struct FrameScan {
  std::vector<FrameLocation> frames;
  std::optional<std::size_t> damagedAt;
};

// Walks the frames of a whole box file. A frame that is cut short, shorter than 8 bytes or whose
// checksum differs is damaged and ends the walk. A frame whose checksum matches but whose key
// cannot be read throws BoxError.
FrameScan scanFrames(std::span<const std::uint8_t> file);

}  // namespace platform
