#include "module/src/features/directory/presentation/directory_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "platform/media/image_cache.h"
#include "platform/widgets/asset_picture.h"
#include "platform/widgets/media_scope.h"
#include "tests/module/src/common_widgets/frame/module_app.h"
#include "tests/platform/widgets/network_pump.h"
#include "ui/material/app_bar.h"
#include "ui/material/icon_button.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/image.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text.h"

namespace velk {
namespace {

using ui::testing::WidgetTester;
namespace find = ui::testing::find;
using testing::moduleApp;

const WidgetTester::Options kPhone{.size = {390, 844}};

// The menu with media services of its own behind it, its pictures decoded and shown.
class DirectoryPictures {
 public:
  explicit DirectoryPictures(WidgetTester& tester)
      : tester_(tester),
        dir_(std::filesystem::temp_directory_path() /
             ("velk-directory-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        media_(std::make_shared<platform::MediaServices>(tester.runner(), dir_)) {}
  ~DirectoryPictures() {
    tester_.pumpWidget(ui::SizedBox::shrink());
    media_.reset();
    std::filesystem::remove_all(dir_);
  }

  void pump(ModuleKeysChanges keys) {
    tester_.pumpWidget(ui::make<platform::MediaScope>(
        {.services = media_, .child = testing::moduleApp(std::move(keys))}));
  }
  int picturesShown() {
    int shown = 0;
    for (ui::Element* e : tester_.elements(pictures())) {
      if (static_cast<const ui::RawImage&>(e->widget()).args().image) ++shown;
    }
    return shown;
  }
  bool waitForPictures() {
    return velk_test::pumpUntil(tester_, [this] { return picturesShown() == 2; });
  }
  platform::MediaServices& media() { return *media_; }
  // The cards' pictures (the logos are pictures too).
  static ui::testing::Finder pictures() {
    return find::byType<ui::RawImage>().descendantOf(find::byType<platform::AssetPicture>());
  }

 private:
  WidgetTester& tester_;
  std::filesystem::path dir_;
  std::shared_ptr<platform::MediaServices> media_;
};

TEST(DirectoryScreenTest, CardsOpenTheFeaturesUnderTheirRouteNames) {
  for (const char* route : {"assessments", "prescriptions"}) {
    SCOPED_TRACE(route);
    WidgetTester tester(kPhone);
    tester.pumpWidget(moduleApp({.apiKey = "k", .userId = "u", .startingPage = "velkModuleMenu"}));
    ASSERT_TRUE(tester.any(find::byType<DirectoryScreen>()));
    EXPECT_EQ(tester.currentRouteName(), "/");
    tester.tap(find::byKey(ui::ValueKey<std::string>::make(route)));
    // The list screens show a spinner while they load, so frames are stepped past the page
    // transition rather than settled.
    for (int i = 0; i < 5; ++i) tester.pump(ui::milliseconds(100));
    EXPECT_EQ(tester.currentRouteName(), route);
    // Popped, the menu shows again as it was.
    ui::Navigator::of(tester.element(find::byType<DirectoryScreen>(false))).pop();
    for (int i = 0; i < 5; ++i) tester.pump(ui::milliseconds(100));
    EXPECT_EQ(tester.currentRouteName(), "/");
    EXPECT_TRUE(tester.any(find::text("Test your moves")));
  }
}

TEST(DirectoryScreenTest, HeadingColoursAreFixedWhateverThePrimaryColour) {
  for (const char* primary : {"#3E66B9", "#FF0000"}) {
    for (bool transparent : {false, true}) {
      WidgetTester tester(kPhone);
      tester.pumpWidget(moduleApp({.apiKey = "k",
                                   .userId = "u",
                                   .isAppBarTransparent = transparent,
                                   .primaryColor = primary}));
      EXPECT_EQ(tester.widget<ui::Text>(find::text("Assessments")).style()->color,
                ui::Color(0xFF3E66B9));
      EXPECT_EQ(tester.widget<ui::Text>(find::text("Prescriptions")).style()->color,
                ui::Color(0xFF38BFA7));
      EXPECT_EQ(tester.widget<ui::Text>(find::text("Assessments")).style()->fontWeight,
                ui::FontWeight::w700);
      // The close button sits at the end of the bar; the bar's own colour is hidden under the
      // gradient whatever the flag says.
      EXPECT_TRUE(
          tester.any(find::byType<CloseSdkButton>().descendantOf(find::byType<ui::AppBar>())));
      const ui::Surface* surface = tester.engine().surface();
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->pixel(20, 2).alpha(), 255);
      EXPECT_LT(surface->pixel(20, 2).blue(), 0x80);  // the navy top of the gradient
    }
  }
}

TEST(DirectoryScreenTest, ShortScreenScrollsAndTheFooterStays) {
  WidgetTester tester(WidgetTester::Options{.size = {390, 500}});
  tester.pumpWidget(moduleApp({.apiKey = "k", .userId = "u"}));
  const ui::Rect footer = tester.getRect(find::byType<PoweredByBottom>());
  EXPECT_EQ(footer.bottom, 500);
  const double before = tester.getTopLeft(find::text("Prescriptions")).dy;
  tester.drag(find::text("Test your moves"), {0, -200});
  tester.pumpAndSettle();
  EXPECT_LT(tester.getTopLeft(find::text("Prescriptions")).dy, before - 100);
  EXPECT_EQ(tester.getRect(find::byType<PoweredByBottom>()), footer);
}

TEST(DirectoryScreenTest, PicturesDecodeOffTheUiThreadThroughTheCacheAtTheirShownSize) {
  for (double ratio : {1.0, 3.0}) {
    SCOPED_TRACE(ratio);
    WidgetTester tester({.size = {390, 844}, .devicePixelRatio = ratio});
    DirectoryPictures pictures(tester);
    pictures.pump({.apiKey = "k", .userId = "u"});
    // The first frame comes before the decoders are done.
    EXPECT_EQ(pictures.picturesShown(), 0);
    ASSERT_TRUE(pictures.waitForPictures());
    // The 520 x 440 pictures fill their 260 x 220 cards: decoded at that size in device pixels
    // (never beyond their own size), each one kept in the image cache.
    const platform::TargetSize shown{static_cast<int>(260 * ratio), static_cast<int>(220 * ratio)};
    for (const char* asset :
         {"assets/assessments_thumbnail.png", "assets/prescriptions_thumbnail.png"}) {
      EXPECT_TRUE(pictures.media().imageCache().contains({std::string("asset:") + asset, shown}))
          << asset;
    }
    for (ui::Element* e : tester.elements(DirectoryPictures::pictures())) {
      const ui::ImagePtr& image = static_cast<const ui::RawImage&>(e->widget()).args().image;
      EXPECT_EQ(image->width(), std::min(520, shown.width));
      EXPECT_EQ(image->height(), std::min(440, shown.height));
      EXPECT_EQ(image->sourceWidth(), 520);
      EXPECT_EQ(tester.getSize(find::byElementPredicate(
                    [e](const ui::Element& other) { return &other == e; })),
                (ui::Size{260, 220}));
    }
  }
}

TEST(DirectoryScreenTest, RenderedForLooking) {
  for (bool transparent : {false, true}) {
    WidgetTester tester(kPhone);
    DirectoryPictures pictures(tester);
    pictures.pump({.apiKey = "k", .userId = "u", .isAppBarTransparent = transparent});
    ASSERT_TRUE(pictures.waitForPictures());
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.matchesGolden(transparent ? "directory_screen_transparent_bar"
                                                 : "directory_screen"));
  }
}

}  // namespace
}  // namespace velk
