/*
 * Tests SvgPicture, which parses SVG bytes, reports the document's intrinsic size and rasterises
 * it into a box of a requested size. The picture is scaled to fit with its shape kept and centred,
 * leaving transparent margins. Each size is rasterised once and reused, with at most kKeptSizes
 * kept. Bad documents, missing files and unusable sizes raise MediaError.
 */
#include "platform/media/svg_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/media/media_error.h"

namespace platform {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads four bytes at (x, y) as one value, so opaque red compares as 0xFFFF0000u and transparency
// as 0.
std::uint32_t pixelAt(const ui::Image& image, int x, int y) {
  std::uint32_t value;
  std::memcpy(&value, image.data() + y * image.stride() + x * 4, 4);
  return value;
}

// A 2:1 red rectangle filling its document.
const std::string kWideRect =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 2 1">)"
    R"(<rect width="2" height="1" fill="#ff0000"/></svg>)";

TEST(SvgPictureTest, FitsInsideTheBoxCentred) {
  auto picture = SvgPicture::fromData(bytesOf(kWideRect));
  ASSERT_TRUE(picture->intrinsicSize());
  EXPECT_EQ(*picture->intrinsicSize(), (ui::Size{20, 10}));

  // A 40 x 40 box: the picture is 40 x 20, with 10 rows of transparency above and below.
  auto image = picture->rasterize(40, 40);
  ASSERT_EQ(image->width(), 40);
  ASSERT_EQ(image->height(), 40);
  EXPECT_EQ(pixelAt(*image, 20, 5), 0u);
  EXPECT_EQ(pixelAt(*image, 0, 11), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(*image, 39, 28), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(*image, 20, 35), 0u);

  // A tall box is filled across and centred down; a wide box centred across.
  auto wide = picture->rasterize(100, 10);
  // In a 100 x 10 box the 2:1 picture is fitted to 10 rows, so it is 20 wide, spanning x 40 to 59:
  // x 50 is red, x 35 and x 65 are clear.
  EXPECT_EQ(pixelAt(*wide, 35, 5), 0u);
  EXPECT_EQ(pixelAt(*wide, 50, 5), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(*wide, 65, 5), 0u);
}

TEST(SvgPictureTest, DocumentWithoutViewBoxScalesToo) {
  auto picture = SvgPicture::fromData(
      bytesOf(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
              R"(<rect width="5" height="10" fill="#0000ff"/></svg>)"));
  // With no viewBox the 10 x 10 document is still scaled four times, so the 5-wide blue rect
  // covers x 0 to 19 across all 40 rows.
  auto image = picture->rasterize(40, 40);
  EXPECT_EQ(pixelAt(*image, 5, 20), 0xFF0000FFu);
  EXPECT_EQ(pixelAt(*image, 30, 20), 0u);  // would be blue drawn unscaled at 10 x 10
  EXPECT_EQ(pixelAt(*image, 15, 35), 0xFF0000FFu);
}

TEST(SvgPictureTest, RasterisesEachSizeOnce) {
  auto picture = SvgPicture::fromData(bytesOf(kWideRect));
  auto first = picture->rasterize(30, 30);
  auto other = picture->rasterize(60, 30);
  // The same size returns the very same image pointer, proving the kept rasterisation is reused.
  EXPECT_EQ(picture->rasterize(30, 30), first);
  EXPECT_NE(other, first);
  for (int i = 1; i <= 20; ++i) picture->rasterize(i, i);
  // Twenty more sizes cannot grow the store past its cap.
  EXPECT_EQ(picture->keptSizeCount(), SvgPicture::kKeptSizes);
}

TEST(SvgPictureTest, BadDocumentsAndSizesAreClearErrors) {
  struct Case {
    const char* name;
    std::string svg;
  } cases[] = {
      {"empty", ""},
      {"not xml", "this is not a picture"},
      {"unclosed", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SvgPicture::fromData(bytesOf(c.svg));
      ADD_FAILURE() << "parsed";
    } catch (const MediaError& e) {
      // rfind at position 0 only matches at the start, so this checks that the message begins with
      // "Invalid SVG (".
      EXPECT_EQ(std::string(e.what()).rfind("Invalid SVG (", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(SvgPicture::fromFile("no/such/picture.svg"), MediaError);
  auto picture = SvgPicture::fromData(bytesOf(kWideRect));
  EXPECT_THROW(picture->rasterize(0, 10), MediaError);
  // A zero side and an oversized side are both refused.
  EXPECT_THROW(picture->rasterize(100000, 10), MediaError);
}

}  // namespace
}  // namespace platform
