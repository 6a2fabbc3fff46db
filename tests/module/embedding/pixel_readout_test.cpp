#include "module/embedding/pixel_readout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velk {
namespace {

// A surface of premultiplied 0xAARRGGBB words, `width` wide.
struct Pixels {
  int width;
  int height;
  std::vector<std::uint32_t> words;
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(words.data()); }
  std::size_t stride() const { return std::size_t(width) * 4; }
};

TEST(PixelReadoutTest, RgbaUndoesThePremultiplyAndBgraCopiesAsItIs) {
  struct Case {
    std::uint32_t argb;
    std::uint8_t rgba[4];
  } cases[] = {
      {0xff3366ccu, {0x33, 0x66, 0xcc, 0xff}},  // opaque: the channels swap places
      {0x00000000u, {0, 0, 0, 0}},              // transparent
      {0x80402010u, {0x80, 0x40, 0x20, 0x80}},  // half: 0x40 * 255 / 128, rounded
      {0x01010000u, {0xff, 0, 0, 0x01}},        // faint: clamped to 255
  };
  // One run of 21 pixels: two blocks of eight and a tail, every kind in blocks and in the tail.
  Pixels source{21, 1, {}};
  for (int i = 0; i < source.width; ++i) source.words.push_back(cases[i % 4].argb);
  std::vector<std::uint8_t> rgba(source.stride());
  std::vector<std::uint8_t> bgra(source.stride());
  const ui::PixelRect all{0, 0, source.width, 1};
  copyPixels(source.bytes(), source.stride(), rgba.data(), source.stride(), all, PixelFormat::rgba);
  copyPixels(source.bytes(), source.stride(), bgra.data(), source.stride(), all,
             PixelFormat::bgraPremultiplied);
  for (int i = 0; i < source.width; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i % 4];
    EXPECT_EQ(0, std::memcmp(&rgba[i * 4], c.rgba, 4));
    std::uint32_t copied;
    std::memcpy(&copied, &bgra[i * 4], 4);
    EXPECT_EQ(copied, c.argb);
  }

  // A block of opaque pixels takes the swizzle; one translucent pixel among them is still exact.
  Pixels mixed{16, 1, std::vector<std::uint32_t>(16, 0xff102030u)};
  mixed.words[5] = 0x80402010u;
  std::vector<std::uint8_t> out(mixed.stride());
  copyPixels(mixed.bytes(), mixed.stride(), out.data(), mixed.stride(), {0, 0, 16, 1},
             PixelFormat::rgba);
  const std::uint8_t opaque[4] = {0x10, 0x20, 0x30, 0xff};
  EXPECT_EQ(0, std::memcmp(&out[0], opaque, 4));
  EXPECT_EQ(0, std::memcmp(&out[15 * 4], opaque, 4));
  EXPECT_EQ(0, std::memcmp(&out[5 * 4], cases[2].rgba, 4));
}

TEST(PixelReadoutTest, ARegionWritesOnlyItsPixelsAtTheirPlace) {
  Pixels source{10, 6, std::vector<std::uint32_t>(60, 0xff0000ffu)};
  struct Case {
    ui::PixelRect region;
    std::size_t targetStride;
  };
  // Part of some rows into a host's padded rows; whole rows into rows laid out as the source's.
  for (Case c : {Case{{3, 2, 7, 5}, 10 * 4 + 8}, Case{{0, 2, 10, 5}, 10 * 4}}) {
    for (PixelFormat format : {PixelFormat::rgba, PixelFormat::bgraPremultiplied}) {
      std::vector<std::uint8_t> target(c.targetStride * 6, 0xee);
      copyPixels(source.bytes(), source.stride(), target.data(), c.targetStride, c.region, format);
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
          const bool inside =
              x >= c.region.left && x < c.region.right && y >= c.region.top && y < c.region.bottom;
          const std::uint8_t* p = &target[y * c.targetStride + x * 4];
          EXPECT_EQ(p[3], inside ? 0xff : 0xee) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velk
