#include "module/embedding/pixel_readout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velk {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the read-out lays pixels out for a little-endian host");

// Premultiplied 0xAARRGGBB to the word whose bytes read R, G, B, A in memory.
inline std::uint32_t opaqueToRgba(std::uint32_t p) {
  return (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
}

inline std::uint32_t toRgba(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 255) return opaqueToRgba(p);
  if (a == 0) return 0;
  auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return un((p >> 16) & 0xffu) | (un((p >> 8) & 0xffu) << 8) | (un(p & 0xffu) << 16) | (a << 24);
}

// One row: blocks of opaque pixels (most of a frame) are swizzled without a branch, which the
// compiler turns into vector code; other pixels are un-premultiplied one by one.
void rowToRgba(const std::uint8_t* in, std::uint8_t* out, int count) {
  constexpr int kBlock = 8;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    std::uint32_t block[kBlock];
    std::memcpy(block, in + std::size_t(i) * 4, sizeof block);
    std::uint32_t alpha = 0xff000000u;
    for (std::uint32_t p : block) alpha &= p;
    if (alpha == 0xff000000u) {
      for (std::uint32_t& p : block) p = opaqueToRgba(p);
    } else {
      for (std::uint32_t& p : block) p = toRgba(p);
    }
    std::memcpy(out + std::size_t(i) * 4, block, sizeof block);
  }
  for (; i < count; ++i) {
    std::uint32_t p;
    std::memcpy(&p, in + std::size_t(i) * 4, 4);
    p = toRgba(p);
    std::memcpy(out + std::size_t(i) * 4, &p, 4);
  }
}

}  // namespace

void copyPixels(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* target,
                std::size_t targetStride, const ui::PixelRect& rect, PixelFormat format) {
  if (rect.isEmpty()) return;
  const std::size_t left = std::size_t(rect.left) * 4;
  const std::size_t bytes = std::size_t(rect.width()) * 4;
  if (format == PixelFormat::bgraPremultiplied && bytes == sourceStride &&
      sourceStride == targetStride) {
    // Whole rows laid out alike on both sides: one block.
    const std::size_t offset = std::size_t(rect.top) * sourceStride;
    std::memcpy(target + offset, source + offset, bytes * std::size_t(rect.height()));
    return;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::uint8_t* in = source + std::size_t(y) * sourceStride + left;
    std::uint8_t* out = target + std::size_t(y) * targetStride + left;
    if (format == PixelFormat::bgraPremultiplied) {
      std::memcpy(out, in, bytes);
    } else {
      rowToRgba(in, out, rect.width());
    }
  }
}

}  // namespace velk
