#pragma once

#include <cairo.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/async/task_runner.h"

namespace platform::testing {

// A Cairo surface painted by `paint`, encoded as PNG.
inline std::vector<std::uint8_t> makePng(int width, int height,
                                         const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  std::vector<std::uint8_t> bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// A JPEG of `width` x `height` whose pixel (x, y) is `rgb(x, y)` (0xRRGGBB).
inline std::vector<std::uint8_t> makeJpeg(int width, int height,
                                          const std::function<std::uint32_t(int, int)>& rgb,
                                          int quality = 95) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = rgb(x, y);
      unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = c >> 16 & 0xFF;
      p[1] = c >> 8 & 0xFF;
      p[2] = c & 0xFF;
    }
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, pixels.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size,
                  TJSAMP_444, quality, 0) != 0) {
    tjDestroy(handle);
    throw std::runtime_error("JPEG fixture failed");
  }
  std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return bytes;
}

// Runs `runner` (on a real clock) until `done` holds, for at most `limit` of wall time: the
// work being waited for happens on other threads. Returns whether `done` came to hold.
inline bool pumpUntil(ui::TaskRunner& runner, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = runner.now() + std::chrono::duration_cast<ui::Duration>(limit);
  for (;;) {
    runner.runUntilIdle();
    if (done()) return true;
    if (runner.now() >= deadline) return false;
    runner.waitForWork(deadline);
  }
}

// The B, G, R, A bytes of pixel (x, y) of an ARGB32 image on a little-endian machine.
struct Bgra {
  int b, g, r, a;
};

}  // namespace platform::testing
