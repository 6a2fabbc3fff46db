#pragma once

// What the picture fuzz targets share: bytes decoded the way a network picture is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/media/image_codec.h"
#include "platform/media/media_error.h"

namespace velk_fuzz {

// Decodes `bytes` at their own size and fitted into a small box; each must give a picture that
// fits or throw MediaError. The limits are smaller than the module's so that a run stays quick;
// they are checked by the same code.
inline int decodePicture(std::span<const std::uint8_t> bytes) {
  static constexpr platform::ImageLimits kLimits{.maxDimension = 2048, .maxPixels = 1 << 20};
  for (platform::TargetSize target : {platform::TargetSize{}, platform::TargetSize{40, 30}}) {
    try {
      ui::ImagePtr image = platform::decodeImage(bytes, target, kLimits);
      if (!image || image->width() <= 0 || image->height() <= 0 ||
          image->width() > kLimits.maxDimension || image->height() > kLimits.maxDimension ||
          (target.width > 0 && image->width() > target.width) ||
          (target.height > 0 && image->height() > target.height)) {
        std::abort();
      }
    } catch (const platform::MediaError&) {
    }
  }
  return 0;
}

// `data` with `signature` in front unless it starts with it, so that mutations stay on one
// decoder.
inline std::vector<std::uint8_t> withSignature(std::span<const std::uint8_t> data,
                                               std::span<const std::uint8_t> signature) {
  std::vector<std::uint8_t> bytes;
  if (data.size() < signature.size() ||
      !std::equal(signature.begin(), signature.end(), data.begin())) {
    bytes.assign(signature.begin(), signature.end());
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

}  // namespace velk_fuzz
