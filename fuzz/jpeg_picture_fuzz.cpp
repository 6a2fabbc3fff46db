// Decodes arbitrary bytes as a JPEG network picture (libturbojpeg under our settings, with the
// reduced decode for small boxes).
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kSignature[] = {0xFF, 0xD8, 0xFF};
  return velk_fuzz::decodePicture(velk_fuzz::withSignature({data, size}, kSignature));
}
