#include "platform/widgets/cached_network_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devserver/dev_server.h"
#include "platform/widgets/media_scope.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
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
