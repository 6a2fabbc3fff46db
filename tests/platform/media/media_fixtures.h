#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/async/task_runner.h"
#include "ui/painting/image.h"

namespace platform::testing {

// A committed file of tests/fixtures/media (see the README there), found in the source tree that
// VELK_SOURCE_DIR names (the test runner sets it), else from the working directory.
inline std::string mediaFixture(const std::string& name) {
  std::filesystem::path root = ".";
  if (const char* source = std::getenv("VELK_SOURCE_DIR"); source != nullptr && *source != '\0') {
    root = source;
  }
  return (root / "tests" / "fixtures" / "media" / name).string();
}

// Pixel (x, y) as 0xAARRGGBB, premultiplied as stored.
inline std::uint32_t pixelAt(const ui::Image& image, int x, int y) {
  std::uint32_t value;
  std::memcpy(&value, image.data() + y * image.stride() + x * 4, 4);
  return value;
}

// Expects every channel of `actual` within `tolerance` of `expected` (both 0xAARRGGBB).
inline void expectNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift : {24, 16, 8, 0}) {
    EXPECT_NEAR(static_cast<int>(actual >> shift & 0xFF),
                static_cast<int>(expected >> shift & 0xFF), tolerance)
        << std::hex << "actual 0x" << actual << " expected 0x" << expected;
  }
}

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

// Runs `runner` until `done` holds, waiting (for at most `limit` of wall time) for tasks that
// other threads post to it. Fake time does not move meanwhile. Returns whether `done` held.
inline bool pumpUntil(ui::TaskRunner& runner, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  struct Posts {
    std::mutex mutex;
    std::condition_variable posted;
    std::uint64_t count = 0;
  };
  auto posts = std::make_shared<Posts>();
  runner.setWakeUpHandler([posts] {
    std::lock_guard lock(posts->mutex);
    ++posts->count;
    posts->posted.notify_all();
  });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool held = false;
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard lock(posts->mutex);
      seen = posts->count;
    }
    runner.runUntilIdle();
    if ((held = done())) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (runner.clock().isFake()) {
      std::unique_lock lock(posts->mutex);
      posts->posted.wait_until(lock, deadline, [&] { return posts->count != seen; });
    } else {
      // Real time also brings timers due.
      runner.waitForWork(runner.now() + std::chrono::duration_cast<ui::Duration>(
                                            deadline - std::chrono::steady_clock::now()));
    }
  }
  runner.setWakeUpHandler(nullptr);
  return held;
}

}  // namespace platform::testing
