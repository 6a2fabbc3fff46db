#include "platform/widgets/svg_picture_widget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths/asset_paths.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"
#include "ui/widgets/text.h"

namespace platform {
namespace {

namespace find = ui::testing::find;

TEST(AssetPathsTest, AssetNamesResolveAgainstTheAssetsFolder) {
  EXPECT_TRUE(std::filesystem::exists(resolveAsset("assets/empty_video.svg")));
  EXPECT_EQ(resolveAsset("assets/a/b.svg"), assetsDirectory() / "a" / "b.svg");
}

TEST(SvgPictureWidgetTest, AnAssetTakesItsHeightAndItsOwnAspectRatio) {
  ui::testing::WidgetTester tester;
  tester.pumpWidget(ui::make<ui::Center>({
      .child = SvgPictureWidget::asset("assets/empty_video.svg", std::nullopt, 85),
  }));
  auto picture = find::byType<ui::RawImage>();
  ASSERT_TRUE(tester.any(picture));
  ui::Size size = tester.getSize(picture);
  EXPECT_DOUBLE_EQ(size.height, 85);
  EXPECT_NEAR(size.width, 85 * 120.0 / 96.0, 0.01);  // the glyph's 120 x 96 box
  const auto& raw = tester.widget<ui::RawImage>(picture);
  EXPECT_EQ(raw.args().image->height(), 85);
  EXPECT_TRUE(tester.matchesGolden("svg_picture_widget"));
}

TEST(SvgPictureWidgetTest, MissingOrBrokenFilesShowTheErrorWidget) {
  auto broken = std::filesystem::temp_directory_path() / "velk-broken-picture.svg";
  {
    std::ofstream out(broken);
    out << "<svg xmlns='http://www.w3.org/2000/svg'><rect";
  }
  for (std::string path : {std::string("/nonexistent/picture.svg"), broken.string()}) {
    SCOPED_TRACE(path);
    ui::testing::WidgetTester tester;
    tester.pumpWidget(ui::make<SvgPictureWidget>({
        .path = path,
        .fromAsset = false,
        .height = 40,
        .errorBuilder = [](ui::BuildContext&,
                           std::exception_ptr) { return ui::Text::plain("no picture"); },
    }));
    EXPECT_TRUE(tester.any(find::text("no picture")));
    EXPECT_FALSE(tester.any(find::byType<ui::RawImage>()));
  }
  std::filesystem::remove(broken);
}

}  // namespace
}  // namespace platform
