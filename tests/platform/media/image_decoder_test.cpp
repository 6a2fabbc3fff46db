/*
 * Tests ImageDecoder and ImageCache against a task runner on a real clock. Each decode returns a
 * future that is still pending when decode returns, so tests pump the runner until it completes.
 * Failures come back as a MediaError rethrown by future.get(), and the tests compare its message
 * text. The cache tests count how often the cache calls its decode factory, check that equal keys
 * share one image, that failed entries are dropped, and that least recently used images are
 * evicted to stay within the byte budget.
 */
#include "platform/media/image_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/image_cache.h"
#include "platform/media/media_error.h"
#include "tests/platform/media/media_fixtures.h"

namespace platform {
namespace {

using testing::expectNear;
using testing::makePng;
using testing::mediaFixture;
using testing::pixelAt;
using testing::pumpUntil;

// get() rethrows the error stored in the future; a future holding an image yields "no error", so
// an unexpected success fails the string comparison instead of passing silently.
std::string messageOf(const ui::Future<ui::ImagePtr>& future) {
  try {
    future.get();
  } catch (const MediaError& e) {
    return e.what();
  }
  return "no error";
}

ImageBytes pngBytes(int width, int height) {
  return std::make_shared<std::vector<std::uint8_t>>(makePng(width, height, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 0);
    cairo_paint(cr);
  }));
}

struct ImageDecoderTest : ::testing::Test {
  ui::RealClock clock;
  ui::TaskRunner runner{clock};
  ImageDecoder decoder{runner, 2};

  // pumpUntil gives up after its default 10 s limit and returns false, so ASSERT_TRUE reports a
  // stuck decode instead of letting the test hang.
  bool settle(const ui::Future<ui::ImagePtr>& future) {
    return pumpUntil(runner, [&] { return future.isCompleted(); });
  }
};

TEST_F(ImageDecoderTest, DecodesOffTheUiThreadAndCompletesOnIt) {
  // A 40 x 20 source fitted into 10 x 10 keeps its 2:1 shape, so the result is 10 x 5, not 10 x
  // 10.
  auto future = decoder.decode(pngBytes(40, 20), {10, 10});
  EXPECT_FALSE(future.isCompleted());
  ASSERT_TRUE(settle(future));
  EXPECT_EQ(future.get()->width(), 10);
  EXPECT_EQ(future.get()->height(), 5);
}

TEST_F(ImageDecoderTest, FailuresArriveAsErrors) {
  auto bad = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  auto corrupt = decoder.decode(bad);
  auto missing = decoder.decodeFile("no/such/picture.png");
  ASSERT_TRUE(settle(corrupt));
  ASSERT_TRUE(settle(missing));
  EXPECT_EQ(messageOf(corrupt), "Unsupported image format");
  EXPECT_EQ(messageOf(missing), "Image file not found: no/such/picture.png");
}

TEST_F(ImageDecoderTest, DecodesFiles) {
  auto path = std::filesystem::temp_directory_path() / "velk_image_decoder_test.png";
  {
    auto bytes = pngBytes(7, 3);
    // The ofstream is a temporary in an inner scope, so the file is closed and flushed before
    // decodeFile opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<long>(bytes->size()));
  }
  auto future = decoder.decodeFile(path.string());
  ASSERT_TRUE(settle(future));
  std::filesystem::remove(path);
  EXPECT_EQ(future.get()->width(), 7);
}

// Committed pictures made by another encoder (ffmpeg): red on the left, blue on the right; the
// PNG's bottom third is half transparent.
TEST_F(ImageDecoderTest, DecodesCommittedPngAndJpegFiles) {
  struct Case {
    const char* file;
    TargetSize target;
    int width, height;
    std::uint32_t bottomLeft;
    int tolerance;
  } cases[] = {
      {"picture.png", {}, 48, 27, 0x80800000, 1},
      {"picture.jpg", {}, 48, 27, 0xFFFF0000, 6},
      {"picture.png", {16, 0}, 16, 9, 0x80800000, 1},
      {"picture.png", {0, 9}, 16, 9, 0x80800000, 1},
      // The half-size JPEG decode is 24x14 (27 / 2 rounded up); fitted to 9 rows the picture
      // is still 16 wide, as the whole picture fitted would be.
      {"picture.jpg", {0, 9}, 16, 9, 0xFFFF0000, 12},
      {"picture.jpg", {24, 0}, 24, 14, 0xFFFF0000, 12},
  };
  // An empty target keeps the natural 48 x 27; fixing one side derives the other from 48:27, so 16
  // wide gives 9 rows and 9 rows gives 16 wide; JPEG cases get wider tolerances for lossy, scaled
  // pixels.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " fitted to " + std::to_string(c.target.width) + "x" +
                 std::to_string(c.target.height));
    auto future = decoder.decodeFile(mediaFixture(c.file), c.target);
    ASSERT_TRUE(settle(future));
    const ui::Image& image = *future.get();
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    expectNear(pixelAt(image, 1, 1), 0xFFFF0000, c.tolerance);
    expectNear(pixelAt(image, c.width - 2, 1), 0xFF0000FF, c.tolerance);
    // The last row lies in the bottom third, where the PNG's half-transparent red is stored
    // premultiplied as 0x80800000, while the JPEG has no alpha and stays opaque red.
    expectNear(pixelAt(image, 1, c.height - 1), c.bottomLeft, c.tolerance);
  }
}

TEST_F(ImageDecoderTest, TruncatedPictureFilesFailWithTheReason) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"truncated_picture.png", "Corrupt PNG image (read beyond end of data)"},
      {"truncated_picture.jpg", "Corrupt JPEG image (Premature end of JPEG file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto future = decoder.decodeFile(mediaFixture(c.file));
    ASSERT_TRUE(settle(future));
    EXPECT_EQ(messageOf(future), c.message);
  }
}

TEST_F(ImageDecoderTest, GoingAwayWithJobsQueuedDropsThem) {
  auto bytes = pngBytes(600, 600);
  std::vector<ui::Future<ui::ImagePtr>> futures;
  {
    ImageDecoder shortLived(runner, 1);
    // shortLived is destroyed right after queuing twenty jobs, which is what the test is about.
    for (int i = 0; i < 20; ++i) futures.push_back(shortLived.decode(bytes, {50, 50}));
  }
  // The decode that was running finished and was delivered; the rest never start.
  runner.runUntilIdle();
  // Dropped jobs leave their futures pending, so only completed ones are checked, and any
  // delivered image must still be 50 wide.
  for (const auto& f : futures) {
    if (f.isCompleted()) {
      EXPECT_EQ(f.get()->width(), 50);
    }
  }
}

TEST_F(ImageDecoderTest, CacheSharesOneDecodePerSourceAndSize) {
  ImageCache cache;
  int decodes = 0;
  auto bytes = pngBytes(40, 40);
  auto decode = [&](TargetSize size) {
    // size is captured by value because the returned lambda is called after the outer call that
    // received size has returned.
    return [&, size] {
      ++decodes;
      return decoder.decode(bytes, size);
    };
  };
  auto first = cache.get({"a.png", {20, 20}}, decode({20, 20}));
  // Same key while the first decode runs: the cache hands back that decode and does not call this
  // factory, which keeps the count at 2.
  auto second = cache.get({"a.png", {20, 20}}, decode({20, 20}));  // joins the running decode
  auto other = cache.get({"a.png", {10, 10}}, decode({10, 10}));
  ASSERT_TRUE(settle(first));
  ASSERT_TRUE(settle(other));
  ASSERT_TRUE(settle(second));
  EXPECT_EQ(decodes, 2);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(other.get()->width(), 10);
  auto later = cache.get({"a.png", {20, 20}}, decode({20, 20}));
  ASSERT_TRUE(settle(later));
  EXPECT_EQ(later.get(), first.get());
  EXPECT_EQ(decodes, 2);
  // The shared 20 x 20 entry is counted once, so the total is just the two distinct images.
  EXPECT_EQ(cache.byteSize(), first.get()->byteSize() + other.get()->byteSize());
}

TEST_F(ImageDecoderTest, CacheForgetsFailuresAndKeepsItsBudget) {
  auto bad = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0});
  // 20 * 20 * 4 = 1600 bytes, so the budget of 3200 holds exactly two such images.
  const std::size_t imageBytes = 20 * 20 * 4;
  ImageCache cache(2 * imageBytes);
  auto failed = cache.get({"bad", {}}, [&] { return decoder.decode(bad); });
  ASSERT_TRUE(settle(failed));
  runner.runUntilIdle();
  EXPECT_FALSE(cache.contains({"bad", {}}));

  auto bytes = pngBytes(20, 20);
  for (const char* name : {"1", "2", "3"}) {
    auto f = cache.get({name, {}}, [&] { return decoder.decode(bytes); });
    ASSERT_TRUE(settle(f));
    runner.runUntilIdle();
  }
  // The least recently used image made room for the third.
  EXPECT_FALSE(cache.contains({"1", {}}));
  EXPECT_TRUE(cache.contains({"2", {}}));
  EXPECT_TRUE(cache.contains({"3", {}}));
  EXPECT_EQ(cache.byteSize(), 2 * imageBytes);

  // A smaller budget lets the least recently used go at once; "2" was used last.
  auto touched = cache.get({"2", {}}, [&] { return decoder.decode(bytes); });
  // 1601 bytes holds one 1600-byte image but not two, so "3" goes and "2", touched just before,
  // stays.
  cache.setMaxBytes(imageBytes + 1);
  EXPECT_TRUE(cache.contains({"2", {}}));
  EXPECT_FALSE(cache.contains({"3", {}}));
  EXPECT_EQ(cache.byteSize(), imageBytes);
}

TEST(ImageCacheBudgetTest, TwoSurfacesOfPixelsAtLeastTheFloor) {
  // A phone at 390 x 844 and device pixel ratio 3.
  EXPECT_EQ(ImageCache::budgetForSurface(1170, 2532), std::size_t{2} * 1170 * 2532 * 4);
  EXPECT_EQ(ImageCache::budgetForSurface(320, 240), ImageCache::kMinBytes);
  // Zero or negative sizes fall back to the floor rather than a zero budget.
  EXPECT_EQ(ImageCache::budgetForSurface(0, -5), ImageCache::kMinBytes);
  EXPECT_EQ(ImageCache().maxBytes(), ImageCache::kMinBytes);
}

}  // namespace
}  // namespace platform
