#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/painting/raster.h"

namespace velk {

// How a frame's pixels are handed to the host.
enum class PixelFormat {
  // R, G, B, A bytes, straight alpha.
  rgba,
  // The surface's own pixels: native-endian 32-bit premultiplied ARGB (B, G, R, A bytes on a
  // little-endian machine), copied as they are.
  bgraPremultiplied,
};

// Copies the pixels of `rect` from `source` (native-endian premultiplied ARGB32, rows
// `sourceStride` bytes apart) into `target` at the same place (pixel (x, y) at y * targetStride +
// x * 4), in `format`. Both must hold the rectangle.
void copyPixels(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* target,
                std::size_t targetStride, const ui::PixelRect& rect, PixelFormat format);

}  // namespace velk
