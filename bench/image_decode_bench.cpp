// Image decoding against the bare libraries on the same bytes: compare BM_Decode* with the
// BM_Bare* baseline of the same format (ratio of times), and the thumbnail cases with the full
// decode to see what decoding at a reduced size saves.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/media/image_codec.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// A photo-like picture: smooth gradients with fine detail, so neither codec has it easy.
std::vector<unsigned char> rgbPixels() {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / kWidth);
      p[1] = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07));
      p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  }
  return pixels;
}

const std::vector<std::uint8_t>& jpegBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto pixels = rgbPixels();
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, pixels.data(), kWidth, kWidth * 3, kHeight, TJPF_RGB, &jpeg, &size,
                TJSAMP_420, 85, 0);
    std::vector<std::uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
  }();
  return bytes;
}

const std::vector<std::uint8_t>& pngBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto pixels = rgbPixels();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
  }();
  return bytes;
}

// Baseline: TurboJPEG alone, full size, straight to BGRA.
void BM_BareJpeg(benchmark::State& state) {
  const auto& bytes = jpegBytes();
  tjhandle handle = tjInitDecompress();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    tjDecompress2(handle, bytes.data(), bytes.size(), pixels.data(), kWidth, kWidth * 4, kHeight,
                  TJPF_BGRA, 0);
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(handle);
}
BENCHMARK(BM_BareJpeg)->Unit(benchmark::kMillisecond);

// Baseline: libpng's simplified reader alone, full size, BGRA.
void BM_BarePng(benchmark::State& state) {
  const auto& bytes = pngBytes();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_BarePng)->Unit(benchmark::kMillisecond);

// Our decode at full size, and fitted to a 300 x 300 thumbnail box.
void BM_DecodeJpeg(benchmark::State& state) {
  const platform::TargetSize target{static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(0))};
  for (auto _ : state) benchmark::DoNotOptimize(platform::decodeImage(jpegBytes(), target));
}
BENCHMARK(BM_DecodeJpeg)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  const platform::TargetSize target{static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(0))};
  for (auto _ : state) benchmark::DoNotOptimize(platform::decodeImage(pngBytes(), target));
}
BENCHMARK(BM_DecodePng)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
