// Parses arbitrary bytes as a box data file the way opening a box does: the frame walk, then
// every intact frame's value with the ModuleKeys adapter registered. Damage ends the walk and
// unreadable contents throw BoxError or TypeError; nothing may crash or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "module/src/persistence/models/module_keys.h"
#include "module/src/utils/exception.h"
#include "platform/box/binary_reader.h"
#include "platform/box/box_frame.h"
#include "platform/box/type_adapter.h"

namespace {

// Random bytes almost never carry a matching checksum, so half of the inputs are read as chunks
// (a length byte and that many bytes) that become frames with a correct length and checksum.
std::vector<std::uint8_t> framesFromChunks(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> file;
  while (!input.empty()) {
    std::size_t size = std::min<std::size_t>(input[0], input.size() - 1);
    std::vector<std::uint8_t> frame(4);
    frame.insert(frame.end(), input.begin() + 1, input.begin() + 1 + static_cast<long>(size));
    auto length = static_cast<std::uint32_t>(frame.size() + 4);
    std::memcpy(frame.data(), &length, 4);
    std::uint32_t crc = platform::crc32Of(frame);
    frame.resize(frame.size() + 4);
    std::memcpy(frame.data() + frame.size() - 4, &crc, 4);
    file.insert(file.end(), frame.begin(), frame.end());
    input = input.subspan(1 + size);
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto adapters = [] {
    auto registry = std::make_shared<platform::AdapterRegistry>();
    registry->add(std::make_shared<velk::ModuleKeysAdapter>());
    return registry;
  }();
  std::vector<std::uint8_t> built;
  std::span<const std::uint8_t> file(data, size);
  if (size > 0 && (data[0] & 1) != 0) {
    built = framesFromChunks(file.subspan(1));
    file = built;
  }
  try {
    platform::FrameScan scan = platform::scanFrames(file);
    for (const platform::FrameLocation& frame : scan.frames) {
      platform::BinaryReader reader(file.subspan(frame.valueOffset, frame.valueLength),
                                    adapters.get());
      if (frame.valueLength > 0) reader.read();
    }
  } catch (const platform::BoxError&) {
  } catch (const velk::TypeError&) {
  }
  return 0;
}
