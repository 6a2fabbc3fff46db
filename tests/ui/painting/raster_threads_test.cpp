#include "ui/painting/raster_threads.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ui/painting/blur.h"

namespace ui {
namespace {

TEST(RasterThreadsTest, RunsEveryPartOnceAndReturnsWhenAllAreDone) {
  for (int helpers : {0, 3}) {
    SCOPED_TRACE(helpers);
    RasterThreads threads(helpers);
    EXPECT_EQ(threads.threads(), helpers + 1);
    // Jobs one after another: a helper waking late must not run a part of a finished job.
    for (int parts : {1, 2, 8, 37}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
      threads.run(parts, [&](int i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        runs[std::size_t(i)].fetch_add(1);
      });
      for (int i = 0; i < parts; ++i) EXPECT_EQ(runs[std::size_t(i)].load(), 1) << i;
    }
  }
}

TEST(RasterThreadsTest, APartThatThrowsIsRethrownOnceEveryPartHasRun) {
  RasterThreads threads(3);
  std::atomic<int> ran{0};
  EXPECT_THROW(threads.run(8,
                           [&](int i) {
                             ran.fetch_add(1);
                             if (i == 2) throw std::runtime_error("part 2");
                           }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 8);
  // And the threads still serve the next job.
  ran = 0;
  threads.run(4, [&](int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 4);
}

// A mask wanted by several threads at once is made once; a thread drawing beside others gets a
// view of its own over the cached pixels, which outlives the cache dropping the mask.
TEST(RasterThreadsTest, AMaskWantedByThreadsAtOnceIsMadeOnceAndEachDrawsItsOwnView) {
  clearBlurredMaskCache();
  std::atomic<int> made{0};
  auto make = [&] {
    made.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return drawBlurredMask(24, 24, 3, [](cairo_t* cr) {
      cairo_rectangle(cr, 0, 0, 24, 24);
      cairo_fill(cr);
    });
  };
  RasterThreads threads(3);
  std::vector<std::shared_ptr<const BlurredMask>> got(4);
  threads.run(4, [&](int i) {
    ConcurrentDrawing concurrently;
    got[std::size_t(i)] = cachedBlurredMask("threads-test", make);
  });
  EXPECT_EQ(made.load(), 1);
  const std::shared_ptr<const BlurredMask> cached = cachedBlurredMask("threads-test", make);
  EXPECT_EQ(made.load(), 1);
  clearBlurredMaskCache();
  for (const auto& mask : got) {
    ASSERT_TRUE(mask);
    EXPECT_NE(mask->surface, cached->surface);
    EXPECT_EQ(cairo_image_surface_get_data(mask->surface),
              cairo_image_surface_get_data(cached->surface));
    EXPECT_EQ(mask->pad, cached->pad);
  }
  // Dropped by the cache, still whole for those that hold it: the middle is opaque.
  const BlurredMask& view = *got[0];
  const int centre = view.pad + 12;
  EXPECT_EQ(cairo_image_surface_get_data(
                view.surface)[centre * cairo_image_surface_get_stride(view.surface) + centre],
            255);
}

}  // namespace
}  // namespace ui
