#include "platform/widgets/cached_network_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devserver/dev_server.h"
#include "platform/widgets/media_scope.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/image.h"
#include "ui/widgets/text.h"

namespace platform {
namespace {

namespace find = ui::testing::find;
using velk_test::pumpUntil;

class CachedNetworkImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velk-cni-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    server_.start();
    services_ = std::make_shared<MediaServices>(tester_.runner(), dir_);
  }
  void TearDown() override {
    tester_.pumpWidget(ui::SizedBox::shrink());
    services_.reset();
    server_.stop();
    std::filesystem::remove_all(dir_);
  }

  ui::WidgetPtr image(const std::string& url) {
    return ui::make<MediaScope>({
        .services = services_,
        .child = ui::make<ui::Center>(
            {.child = ui::make<ui::SizedBox>({
                 .width = 200,
                 .height = 150,
                 .child = ui::make<CachedNetworkImage>({
                     .imageUrl = url,
                     .placeholder = [](ui::BuildContext&,
                                       const std::string&) { return ui::Text::plain("loading"); },
                     .errorWidget = [](ui::BuildContext&, const std::string&,
                                       std::exception_ptr) { return ui::Text::plain("failed"); },
                     .width = 200,
                     .height = 150,
                 }),
             })}),
    });
  }

  std::string url(const std::string& path) { return server_.baseUrl() + path; }

  ui::testing::WidgetTester tester_;
  devserver::DevServer server_{{.apiKey = "test-key"}};
  std::filesystem::path dir_;
  std::shared_ptr<MediaServices> services_;
};

TEST_F(CachedNetworkImageTest, DownloadsIntoTheCacheAndFadesThePictureIn) {
  std::string picture = url("/media/exercises/calf_raise.png");
  tester_.pumpWidget(image(picture));
  EXPECT_TRUE(tester_.any(find::text("loading")));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return tester_.any(find::byType<ui::RawImage>()); }));

  // Mid-fade both are there; once both fades have run only the picture is left.
  EXPECT_TRUE(tester_.any(find::text("loading")));
  tester_.pumpAndSettle();
  EXPECT_FALSE(tester_.any(find::text("loading")));
  const auto& raw = tester_.widget<ui::RawImage>(find::byType<ui::RawImage>());
  ASSERT_TRUE(raw.args().image);
  EXPECT_LE(raw.args().image->width(), 200);
  EXPECT_LE(raw.args().image->height(), 150);
  EXPECT_TRUE(services_->fileCache().getFileFromCache(picture).has_value());
  EXPECT_TRUE(tester_.matchesGolden("cached_network_image"));

  // A second image of the same URL and size comes from memory, with no placeholder.
  tester_.pumpWidget(ui::SizedBox::shrink());
  tester_.pumpWidget(image(picture));
  EXPECT_FALSE(tester_.any(find::text("loading")));
  EXPECT_TRUE(tester_.any(find::byType<ui::RawImage>()));
}

TEST(CachedNetworkImageSizeTest, ShowsThePictureAtItsOwnSizeScaledDownToFitAndDecodesNoMore) {
  devserver::DevServer server({.apiKey = "test-key"});
  server.start();
  // The 256 x 144 picture: one of its pixels to one logical pixel, never scaled up, scaled
  // down to fit its box; decoded no larger than the box in device pixels.
  struct Case {
    const char* name;
    std::optional<ui::Size> box;  // none: the picture in a Center, loose
    double ratio;
    ui::Rect painted;  // relative to the box
    int decodedWidth;
  };
  const Case cases[] = {
      {"box smaller", ui::Size{100, 68}, 1, ui::Rect::fromLTWH(0, 5.875, 100, 56.25), 100},
      {"box smaller, ratio 3", ui::Size{100, 68}, 3, ui::Rect::fromLTWH(0, 5.875, 100, 56.25), 256},
      {"narrow tile", ui::Size{121, 121}, 3, ui::Rect::fromLTWH(0, 26.47, 121, 68.06), 256},
      {"box larger", ui::Size{300, 250}, 1, ui::Rect::fromLTWH(22, 53, 256, 144), 256},
      {"box larger, ratio 3", ui::Size{300, 250}, 3, ui::Rect::fromLTWH(22, 53, 256, 144), 256},
      {"loose", std::nullopt, 2, ui::Rect::fromLTWH(0, 0, 256, 144), 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::testing::WidgetTester tester({.size = {400, 300}, .devicePixelRatio = c.ratio});
    const auto dir = std::filesystem::temp_directory_path() / "velk-cni-sizes";
    std::filesystem::remove_all(dir);
    auto services = std::make_shared<MediaServices>(tester.runner(), dir);
    ui::WidgetPtr picture = ui::make<CachedNetworkImage>({
        .imageUrl = server.baseUrl() + "/media/exercises/calf_raise.png",
        .fadeOutDuration = ui::Duration::zero(),
        .fadeInDuration = ui::Duration::zero(),
    });
    if (c.box) {
      picture = ui::make<ui::SizedBox>(
          {.width = c.box->width, .height = c.box->height, .child = picture});
    }
    tester.pumpWidget(ui::make<MediaScope>({
        .services = services,
        .child = ui::make<ui::Container>(
            {.color = ui::Color(0xFFFFFFFF), .child = ui::make<ui::Center>({.child = picture})}),
    }));
    ASSERT_TRUE(pumpUntil(tester, [&] {
      return tester.any(find::byType<ui::RawImage>()) &&
             tester.widget<ui::RawImage>(find::byType<ui::RawImage>()).args().image;
    }));
    tester.pump();
    const auto& image = tester.widget<ui::RawImage>(find::byType<ui::RawImage>()).args().image;
    EXPECT_EQ(image->width(), c.decodedWidth);
    EXPECT_EQ(image->sourceWidth(), 256);
    const ui::Rect box = tester.getRect(find::byType<ui::RawImage>());
    const ui::Rect painted =
        tester.paintedBounds(find::byType<ui::RawImage>(),
                             ui::testing::WidgetTester::differsFrom(ui::Color(0xFFFFFFFF)));
    // Painted edges fall on whole device pixels.
    const double pixel = 1 / c.ratio + 1e-9;
    EXPECT_NEAR(painted.left - box.left, c.painted.left, pixel);
    EXPECT_NEAR(painted.top - box.top, c.painted.top, pixel);
    EXPECT_NEAR(painted.right - box.left, c.painted.right, pixel);
    EXPECT_NEAR(painted.bottom - box.top, c.painted.bottom, pixel);
    tester.pumpWidget(ui::SizedBox::shrink());
    services.reset();
    std::filesystem::remove_all(dir);
  }
  server.stop();
}

TEST_F(CachedNetworkImageTest, RoomForMorePixelsDecodesAgainKeepingThePictureMeanwhile) {
  std::string picture = url("/media/exercises/calf_raise.png");
  auto sized = [&](double width) {
    return ui::make<MediaScope>({
        .services = services_,
        .child = ui::make<ui::Center>(
            {.child = ui::make<ui::SizedBox>({
                 .width = width,
                 .height = 144,
                 .child = ui::make<CachedNetworkImage>({
                     .imageUrl = picture,
                     .placeholder = [](ui::BuildContext&,
                                       const std::string&) { return ui::Text::plain("loading"); },
                 }),
             })}),
    });
  };
  auto shown = [&]() -> ui::ImagePtr {
    if (!tester_.any(find::byType<ui::RawImage>())) return nullptr;
    return tester_.widget<ui::RawImage>(find::byType<ui::RawImage>()).args().image;
  };
  tester_.pumpWidget(sized(64));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return shown() != nullptr; }));
  tester_.pumpAndSettle();
  ui::ImagePtr small = shown();
  EXPECT_EQ(small->width(), 64);

  // Wider: the small picture stays (no placeholder, no fade) until the larger decode is done.
  tester_.pumpWidget(sized(128));
  EXPECT_EQ(shown(), small);
  EXPECT_FALSE(tester_.any(find::text("loading")));
  ASSERT_TRUE(pumpUntil(tester_, [&] { return shown() != small; }));
  EXPECT_EQ(shown()->width(), 128);
  EXPECT_FALSE(tester_.any(find::text("loading")));
  EXPECT_EQ(services_->imageCache().entryCount(), 2u);

  // Narrower again: the larger picture has pixels enough.
  ui::ImagePtr large = shown();
  tester_.pumpWidget(sized(100));
  tester_.pump();
  EXPECT_EQ(shown(), large);
  EXPECT_EQ(services_->imageCache().entryCount(), 2u);
}

TEST_F(CachedNetworkImageTest, FailuresShowTheErrorWidget) {
  struct Case {
    const char* name;
    std::string url;
  };
  // A corrupt file already in the cache is decoded from there and fails like a bad download.
  std::string corrupt = url("/media/exercises/corrupt.png");
  std::filesystem::create_directories(services_->fileCache().pathFor(corrupt).parent_path());
  {
    std::ofstream out(services_->fileCache().pathFor(corrupt), std::ios::binary);
    out << "\x89PNG\r\n\x1a\n" << std::string(64, '\x7f');
  }
  ASSERT_TRUE(services_->fileCache().getFileFromCache(corrupt));
  const Case cases[] = {
      {"missing on the server", url("/media/exercises/missing.png")},
      {"corrupt picture", corrupt},
      {"no URL", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tester_.pumpWidget(ui::SizedBox::shrink());
    tester_.pumpWidget(image(c.url));
    EXPECT_TRUE(pumpUntil(tester_, [&] { return tester_.any(find::text("failed")); }));
    EXPECT_FALSE(tester_.any(find::byType<ui::RawImage>()));
  }
}

TEST_F(CachedNetworkImageTest, PictureLargerThanTheDownloadLimitShowsTheErrorWidget) {
  services_ = std::make_shared<MediaServices>(
      tester_.runner(),
      std::make_shared<FileCacheManager>(
          tester_.runner(), FileCacheOptions{.directory = dir_, .maxDownloadBytes = 100}));
  const std::string picture = url("/media/exercises/calf_raise.png");
  tester_.pumpWidget(image(picture));
  EXPECT_TRUE(pumpUntil(tester_, [&] { return tester_.any(find::text("failed")); }));
  EXPECT_FALSE(tester_.any(find::byType<ui::RawImage>()));
  EXPECT_FALSE(services_->fileCache().getFileFromCache(picture).has_value());
}

TEST(CachedNetworkImageScopeTest, WithoutServicesItShowsTheErrorWidget) {
  ui::testing::WidgetTester tester;
  tester.pumpWidget(ui::make<CachedNetworkImage>({
      .imageUrl = "http://127.0.0.1:9/x.png",
      .errorWidget = [](ui::BuildContext&, const std::string&,
                        std::exception_ptr) { return ui::Text::plain("failed"); },
  }));
  EXPECT_TRUE(tester.any(find::text("failed")));
}

}  // namespace
}  // namespace platform
