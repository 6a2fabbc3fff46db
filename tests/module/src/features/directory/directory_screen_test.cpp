#include "module/src/features/directory/presentation/directory_screen.h"

#include <gtest/gtest.h>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "tests/module/src/common_widgets/frame/module_app.h"
#include "ui/material/app_bar.h"
#include "ui/material/icon_button.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text.h"

namespace velk {
namespace {

using ui::testing::WidgetTester;
namespace find = ui::testing::find;
using testing::moduleApp;

const WidgetTester::Options kPhone{.size = {390, 844}};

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

TEST(DirectoryScreenTest, RenderedForLooking) {
  for (bool transparent : {false, true}) {
    WidgetTester tester(kPhone);
    tester.pumpWidget(
        moduleApp({.apiKey = "k", .userId = "u", .isAppBarTransparent = transparent}));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.matchesGolden(transparent ? "directory_screen_transparent_bar"
                                                 : "directory_screen"));
  }
}

}  // namespace
}  // namespace velk
