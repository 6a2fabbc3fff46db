#pragma once

#include <cstdint>
#include <span>

#include "ui/painting/image.h"

namespace platform {

// The box a decoded image is shown in, in pixels. The image is scaled down to fit inside it
// with its aspect ratio kept, and never scaled up; a side of 0 leaves that side free, so
// {0, 0} keeps the natural size.
struct TargetSize {
  int width = 0;
  int height = 0;
  bool operator==(const TargetSize&) const = default;
};

// Bounds on what a decoder accepts, checked on the header before any pixel memory is taken,
// so a small file that claims a huge picture is refused instead of exhausting memory.
struct ImageLimits {
  int maxDimension = 16384;
  std::int64_t maxPixels = std::int64_t{64} * 1024 * 1024;
};

// The pixel size of a `width` x `height` picture scaled down to fit `target`.
TargetSize fitInside(int width, int height, TargetSize target);

// Decodes PNG or JPEG bytes (told apart by their signature) into premultiplied ARGB32, scaled
// down to fit `target`; a reduced picture keeps the pixel size of the whole one as its source
// size. Throws MediaError on unknown, corrupt, truncated or oversized data. Safe on any thread.
ui::ImagePtr decodeImage(std::span<const std::uint8_t> bytes, TargetSize target = {},
                         const ImageLimits& limits = {});

// Multiplies the colour of 32-bit ARGB pixels (Cairo's byte order) by their alpha in place.
void premultiplyArgb(std::span<std::uint8_t> pixels);

// `image` resampled to exactly `width` x `height`: averaged over whole blocks first when it
// shrinks twofold or more, then Cairo's good filter (edges padded). Keeps the source size.
ui::ImagePtr resizeImage(const ui::Image& image, int width, int height);

}  // namespace platform
