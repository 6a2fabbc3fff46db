#include "platform/media/image_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/media/media_error.h"
#include "tests/platform/media/media_fixtures.h"

namespace platform {
namespace {

using testing::expectNear;
using testing::makeJpeg;
using testing::makePng;
using testing::pixelAt;

std::string errorOf(const std::vector<std::uint8_t>& bytes, ImageLimits limits = {}) {
  try {
    decodeImage(bytes, {}, limits);
  } catch (const MediaError& e) {
    return e.what();
  }
  return "no error";
}

// A PNG of four pixels: opaque red, fully transparent, half-transparent white, opaque blue.
std::vector<std::uint8_t> fourPixelPng() {
  return makePng(2, 2, [](cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 128 / 255.0);
    cairo_rectangle(cr, 0, 1, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 1);
    cairo_rectangle(cr, 1, 1, 1, 1);
    cairo_fill(cr);
  });
}

TEST(ImageCodecTest, PngDecodesToPremultipliedArgb) {
  auto image = decodeImage(fourPixelPng());
  ASSERT_EQ(image->width(), 2);
  ASSERT_EQ(image->height(), 2);
  EXPECT_GE(image->stride(), 8);
  EXPECT_EQ(pixelAt(*image, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(*image, 1, 0), 0x00000000u);
  expectNear(pixelAt(*image, 0, 1), 0x80808080u, 1);  // white at half alpha, premultiplied
  EXPECT_EQ(pixelAt(*image, 1, 1), 0xFF0000FFu);
}

TEST(ImageCodecTest, JpegDecodesOpaque) {
  auto bytes = makeJpeg(16, 8, [](int x, int) { return x < 8 ? 0x2080C0u : 0xF0F010u; });
  auto image = decodeImage(bytes);
  ASSERT_EQ(image->width(), 16);
  ASSERT_EQ(image->height(), 8);
  expectNear(pixelAt(*image, 2, 4), 0xFF2080C0u, 4);
  expectNear(pixelAt(*image, 13, 4), 0xFFF0F010u, 4);
}

TEST(ImageCodecTest, CmykJpegDecodesToItsColours) {
  // Inverted CMYK as JPEG files store it: full cyan ink (stored 0) on no key (stored 255).
  std::vector<unsigned char> cmyk(8 * 8 * 4);
  for (std::size_t i = 0; i < cmyk.size(); i += 4) {
    cmyk[i] = 0, cmyk[i + 1] = 255, cmyk[i + 2] = 255, cmyk[i + 3] = 255;
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(
      tjCompress2(handle, cmyk.data(), 8, 8 * 4, 8, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 95, 0), 0);
  std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  auto image = decodeImage(bytes);
  expectNear(pixelAt(*image, 4, 4), 0xFF00FFFFu, 3);
}

TEST(ImageCodecTest, DownscalesToFitKeepingAspectAndTheWholeSize) {
  auto png = makePng(200, 100, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0.5, 0);
    cairo_paint(cr);
  });
  auto jpeg = makeJpeg(256, 128, [](int, int) { return 0x008000u; });
  struct Case {
    const std::vector<std::uint8_t>* bytes;
    TargetSize target;
    int width, height;
  } cases[] = {
      {&png, {50, 50}, 50, 25},   {&png, {0, 20}, 40, 20},  {&png, {400, 400}, 200, 100},
      {&png, {0, 0}, 200, 100},   {&jpeg, {32, 0}, 32, 16}, {&jpeg, {100, 100}, 100, 50},
      {&jpeg, {1, 1}, 1, 1},      {&png, {3, 1000}, 3, 2},  {&png, {100, 0}, 100, 50},
      {&jpeg, {128, 0}, 128, 64},  // the decoder's own reduction alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.target.width) + "x" + std::to_string(c.target.height));
    auto image = decodeImage(*c.bytes, c.target);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    // Reduced or not, it stands for the whole picture.
    EXPECT_EQ(image->sourceWidth(), c.bytes == &png ? 200 : 256);
    EXPECT_EQ(image->sourceHeight(), c.bytes == &png ? 100 : 128);
    // A flat picture stays flat, edges included: nothing bleeds in from outside.
    expectNear(pixelAt(*image, 0, 0), 0xFF008000u, 3);
    expectNear(pixelAt(*image, c.width - 1, c.height - 1), 0xFF008000u, 3);
  }
}

TEST(ImageCodecTest, DownscalingAveragesInsteadOfPickingPixels) {
  // One-pixel black and white stripes, reduced fourfold: a nearest-pixel filter gives pure
  // black or white, a good filter an even grey.
  auto stripes = makePng(64, 64, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int x = 0; x < 64; x += 2) cairo_rectangle(cr, x, 0, 1, 64);
    cairo_fill(cr);
  });
  auto image = decodeImage(stripes, {16, 16});
  ASSERT_EQ(image->width(), 16);
  for (int x = 0; x < 16; ++x) expectNear(pixelAt(*image, x, 8), 0xFF808080u, 24);
}

// A 4 x 2 PNG in libpng's `format` from 8-bit straight RGBA pixels (`colormap` for the
// colour-mapped formats), interlaced when asked.
std::vector<std::uint8_t> pngOfFormat(png_uint_32 format, const std::uint8_t (&rgba)[8][4],
                                      bool interlaced = false) {
  // The simplified writer converts from its own layout, so it is given RGBA and told so; the
  // colour-mapped formats get a palette of the eight colours.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 2;
  std::vector<std::uint8_t> out;
  if (!interlaced) {
    image.format = format;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> colormap;
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
      image.colormap_entries = 8;
      for (int i = 0; i < 8; ++i) {
        pixels.push_back(static_cast<std::uint8_t>(i));
        colormap.insert(colormap.end(), rgba[i], rgba[i] + 4);
      }
    } else {
      // Converted to the format's own layout by a second image struct reading RGBA.
      png_image source{};
      source.version = PNG_IMAGE_VERSION;
      source.width = 4;
      source.height = 2;
      source.format = PNG_FORMAT_RGBA;
      std::vector<std::uint8_t> flat;
      for (const auto& p : rgba) flat.insert(flat.end(), p, p + 4);
      png_alloc_size_t size = 0;
      png_image_write_to_memory(&source, nullptr, &size, 0, flat.data(), 0, nullptr);
      std::vector<std::uint8_t> rgbaPng(size);
      png_image_write_to_memory(&source, rgbaPng.data(), &size, 0, flat.data(), 0, nullptr);
      png_image read{};
      read.version = PNG_IMAGE_VERSION;
      png_image_begin_read_from_memory(&read, rgbaPng.data(), size);
      read.format = format;
      pixels.resize(PNG_IMAGE_SIZE(read));
      png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr);
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                              colormap.empty() ? nullptr : colormap.data());
    out.resize(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    out.resize(size);
    return out;
  }
  // Interlaced RGBA through the row writer.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, 4, 2, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::uint8_t rows[2][16];
  for (int i = 0; i < 8; ++i) std::memcpy(&rows[i / 4][(i % 4) * 4], rgba[i], 4);
  png_bytep rowPointers[2] = {rows[0], rows[1]};
  png_set_rows(png, info, rowPointers);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(ImageCodecTest, EveryPngLayoutDecodesToTheSameColoursWholeAndReduced) {
  // Pairs of equal pixels side by side, so a twofold reduction keeps the colours.
  const std::uint8_t rgba[8][4] = {
      {200, 100, 50, 255}, {200, 100, 50, 255}, {128, 128, 128, 128}, {128, 128, 128, 128},
      {0, 0, 255, 255},    {0, 0, 255, 255},    {10, 20, 30, 0},      {10, 20, 30, 0},
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool grey;
    bool alpha;
  } cases[] = {
      {"rgba", pngOfFormat(PNG_FORMAT_RGBA, rgba), false, true},
      {"rgb", pngOfFormat(PNG_FORMAT_RGB, rgba), false, false},
      {"grey", pngOfFormat(PNG_FORMAT_GRAY, rgba), true, false},
      {"grey and alpha", pngOfFormat(PNG_FORMAT_GA, rgba), true, true},
      {"palette", pngOfFormat(PNG_FORMAT_RGBA_COLORMAP, rgba), false, true},
      {"16-bit linear", pngOfFormat(PNG_FORMAT_LINEAR_RGB_ALPHA, rgba), false, true},
      {"interlaced", pngOfFormat(PNG_FORMAT_RGBA, rgba, true), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto whole = decodeImage(c.bytes);
    auto reduced = decodeImage(c.bytes, {2, 1});
    ASSERT_EQ(whole->width(), 4);
    ASSERT_EQ(reduced->width(), 2);
    ASSERT_EQ(reduced->height(), 1);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const auto* p = rgba[i];
      // Without alpha the writer put translucent pixels on black: only opaque ones are known.
      if (!c.alpha && p[3] != 255) continue;
      const unsigned alpha = p[3];
      const std::uint32_t pixel = pixelAt(*whole, i % 4, i / 4);
      if (c.grey) {
        // Grey by the writer's own weighing: only its greyness and alpha are checked.
        EXPECT_EQ(pixel >> 24, alpha);
        EXPECT_EQ(pixel >> 16 & 0xFF, pixel & 0xFF);
        EXPECT_EQ(pixel >> 8 & 0xFF, pixel & 0xFF);
        continue;
      }
      auto channel = [&](int k) -> std::uint32_t { return (p[k] * alpha + 127) / 255; };
      const std::uint32_t expected = alpha << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
      // The linear 16-bit file goes through a gamma round trip: a few steps of slack.
      expectNear(pixel, expected, std::string(c.name) == "16-bit linear" ? 4 : 1);
    }
    // A reduced pixel is the mean of its 2 x 2 block of premultiplied pixels of the whole one.
    for (int x = 0; x < 2; ++x) {
      std::uint32_t mean = 0;
      for (int shift : {24, 16, 8, 0}) {
        unsigned sum = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) sum += pixelAt(*whole, 2 * x + dx, dy) >> shift & 0xFF;
        }
        mean |= ((sum + 2) / 4) << shift;
      }
      expectNear(pixelAt(*reduced, x, 0), mean, 1);
    }
  }
}

// `png` with its IHDR size replaced (and the chunk's CRC made right again).
std::vector<std::uint8_t> withPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                      std::uint32_t height) {
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

// `jpeg` with the size in its first start-of-frame marker replaced.
std::vector<std::uint8_t> withJpegSize(std::vector<std::uint8_t> jpeg, int width, int height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no start-of-frame marker";
  return jpeg;
}

TEST(ImageCodecTest, BadInputIsAClearError) {
  auto png = makePng(64, 64, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_arc(cr, 32, 32, 20, 0, 7);
    cairo_fill(cr);
  });
  auto jpeg = makeJpeg(64, 64, [](int x, int y) { return static_cast<std::uint32_t>(x * y); });
  auto half = [](std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
  };
  auto scrambled = [](std::vector<std::uint8_t> bytes) {
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 40; ++i) bytes[i] ^= 0x5A;
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "Unsupported image format"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "Unsupported image format"},
      {"png signature only", {png.begin(), png.begin() + 8}, "Corrupt PNG image"},
      {"truncated png", half(png), "Corrupt PNG image"},
      {"scrambled png", scrambled(png), "Corrupt PNG image"},
      {"truncated jpeg", half(jpeg), "Corrupt JPEG image"},
      {"jpeg header only", {jpeg.begin(), jpeg.begin() + 20}, "Corrupt JPEG image"},
      {"huge png", withPngSize(png, 100000, 100000), "Image too large (100000x100000)"},
      {"wide png", withPngSize(png, 20000, 1), "Image too large (20000x1)"},
      {"huge jpeg", withJpegSize(jpeg, 60000, 60000), "Image too large (60000x60000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(errorOf(c.bytes).find(c.message), std::string::npos) << errorOf(c.bytes);
  }
  // The pixel budget applies below the per-side limit too.
  EXPECT_EQ(errorOf(png, {.maxDimension = 1000, .maxPixels = 1000}), "Image too large (64x64)");
}

TEST(ImageCodecTest, DamagedBytesDecodeOrFailCleanly) {
  // Runs of random bytes written anywhere over a PNG and a JPEG: each variant decodes to a
  // picture within the limits or fails with MediaError, and nothing else happens.
  const std::vector<std::uint8_t> sources[] = {
      makePng(48, 32,
              [](cairo_t* cr) {
                cairo_set_source_rgba(cr, 0.1, 0.7, 0.3, 0.8);
                cairo_paint(cr);
              }),
      makeJpeg(48, 32, [](int x, int y) { return static_cast<std::uint32_t>(x * 5000 + y); }),
  };
  std::mt19937 random(99);
  int decoded = 0, failed = 0;
  for (const auto& source : sources) {
    for (int round = 0; round < 150; ++round) {
      auto bytes = source;
      const std::size_t start = random() % bytes.size();
      const std::size_t end = std::min(bytes.size(), start + 1 + random() % 8);
      for (std::size_t i = start; i < end; ++i) bytes[i] = static_cast<std::uint8_t>(random());
      try {
        auto image = decodeImage(bytes, {24, 24});
        EXPECT_GT(image->width(), 0);
        EXPECT_LE(image->width(), 24);
        EXPECT_LE(image->height(), 24);
        ++decoded;
      } catch (const MediaError&) {
        ++failed;
      }
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_EQ(decoded + failed, 300);
}

}  // namespace
}  // namespace platform
