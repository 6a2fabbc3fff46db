#include "ui/testing/golden.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "ui/painting/raster.h"

#ifndef VELK_GOLDEN_DIR
#error "VELK_GOLDEN_DIR names the folder of the committed references"
#endif

namespace ui::testing {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfaceHandle = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

bool updating() {
  const char* value = std::getenv("VELK_UPDATE_GOLDENS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

std::uint32_t pixelAt(const std::uint8_t* data, int stride, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, 4);
  return v;
}

int channelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  }
  return worst;
}

// The actual frame faded to a third, with every differing pixel in solid red.
SurfaceHandle diffPicture(const Surface& actual, const std::uint8_t* reference, int referenceStride,
                          int channel) {
  SurfaceHandle out(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, actual.width(), actual.height()));
  cairo_surface_flush(out.get());
  std::uint8_t* data = cairo_image_surface_get_data(out.get());
  const int stride = cairo_image_surface_get_stride(out.get());
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      std::uint32_t a = pixelAt(actual.data(), actual.stride(), x, y);
      std::uint32_t v;
      if (channelDistance(a, pixelAt(reference, referenceStride, x, y)) > channel) {
        v = 0xffff0000u;
      } else {
        // Blend towards white so the unchanged picture reads as context only.
        auto fade = [&](int shift) {
          int c = int((a >> shift) & 0xff);
          return std::uint32_t(255 - (255 - c) / 3) << shift;
        };
        v = 0xff000000u | fade(16) | fade(8) | fade(0);
      }
      std::memcpy(data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, &v, 4);
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

}  // namespace

std::filesystem::path goldenDirectory() { return VELK_GOLDEN_DIR; }

std::filesystem::path screenshotPath(const std::filesystem::path& file) {
  if (file.is_absolute()) return file;
  const char* folder = std::getenv("VELK_SCREENSHOT_DIR");
  std::error_code error;
  std::filesystem::path base =
      folder != nullptr && *folder != '\0'
          ? std::filesystem::path(folder)
          : std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "screenshots";
  std::filesystem::path path = base / file;
  std::filesystem::create_directories(path.parent_path(), error);
  return path;
}

::testing::AssertionResult matchesGolden(const Surface& surface, const std::string& name,
                                         GoldenTolerance tolerance) {
  const std::filesystem::path reference = goldenDirectory() / (name + ".png");
  if (updating()) {
    std::error_code error;
    std::filesystem::create_directories(reference.parent_path(), error);
    if (!surface.writePng(reference.string())) {
      return ::testing::AssertionFailure() << "could not write the reference " << reference;
    }
    return ::testing::AssertionSuccess() << "wrote the reference " << reference;
  }

  const std::filesystem::path actualPath = screenshotPath(name + ".actual.png");
  const std::filesystem::path diffPath = screenshotPath(name + ".diff.png");
  std::error_code error;
  std::filesystem::remove(actualPath, error);
  std::filesystem::remove(diffPath, error);

  SurfaceHandle expected(cairo_image_surface_create_from_png(reference.c_str()));
  if (cairo_surface_status(expected.get()) != CAIRO_STATUS_SUCCESS) {
    surface.writePng(actualPath.string());
    return ::testing::AssertionFailure()
           << "no reference " << reference << " (the frame is in " << actualPath
           << "; scripts/update-goldens writes the references)";
  }
  const int width = cairo_image_surface_get_width(expected.get());
  const int height = cairo_image_surface_get_height(expected.get());
  if (width != surface.width() || height != surface.height()) {
    surface.writePng(actualPath.string());
    return ::testing::AssertionFailure()
           << "the frame is " << surface.width() << "x" << surface.height() << " but the reference "
           << reference << " is " << width << "x" << height << "; the frame is in " << actualPath;
  }

  cairo_surface_flush(expected.get());
  const std::uint8_t* want = cairo_image_surface_get_data(expected.get());
  const int wantStride = cairo_image_surface_get_stride(expected.get());
  const std::uint8_t* have = surface.data();
  long differing = 0;
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    if (std::memcmp(have + std::ptrdiff_t(y) * surface.stride(),
                    want + std::ptrdiff_t(y) * wantStride, std::size_t(width) * 4) == 0) {
      continue;
    }
    for (int x = 0; x < width; ++x) {
      int d =
          channelDistance(pixelAt(have, surface.stride(), x, y), pixelAt(want, wantStride, x, y));
      worst = std::max(worst, d);
      if (d > tolerance.channel) ++differing;
    }
  }
  const long allowed = tolerance.pixels + long(tolerance.fraction * double(width) * height);
  if (differing <= allowed) return ::testing::AssertionSuccess();

  surface.writePng(actualPath.string());
  cairo_surface_write_to_png(diffPicture(surface, want, wantStride, tolerance.channel).get(),
                             diffPath.c_str());
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << reference << " by more than "
         << tolerance.channel << " in a channel (at most " << allowed
         << " may; the largest difference is " << worst << "); the frame is in " << actualPath
         << " and the differences, in red, in " << diffPath;
}

}  // namespace ui::testing
