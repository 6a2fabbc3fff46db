// Decodes arbitrary bytes as a PNG network picture (libpng under our settings and conversion).
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return velk_fuzz::decodePicture(velk_fuzz::withSignature({data, size}, kSignature));
}
