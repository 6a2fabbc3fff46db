#include <gtest/gtest.h>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/custom_sliver_app_bar.h"
#include "module/src/common_widgets/powered_by.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "ui/material/app_bar.h"
#include "ui/material/flexible_space_bar.h"
#include "ui/material/material_app.h"
#include "ui/material/page.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {
namespace {

using ui::testing::WidgetTester;
namespace find = ui::testing::find;

const WidgetTester::Options kPhone{.size = {390, 844}};

// A page of the module's theme whose body is `body`.
ui::WidgetPtr themedPage(ui::WidgetPtr body, ui::WidgetPtr bottom = {}) {
  return ui::make<ui::MaterialApp>({
      .home = ui::make<ui::Scaffold>({.body = std::move(body), .bottomNavigationBar = bottom}),
  });
}

ui::WidgetPtr header(bool collapsed, bool showCloseButton,
                     std::optional<ui::TextStyle> subtitleStyle = {}) {
  return ui::make<ui::CustomScrollView>({
      .slivers =
          {
              ui::make<CustomSliverAppBar>({
                  .title = "Assessments",
                  .subtitle = "Pick one",
                  .subtitleStyle = subtitleStyle,
                  .backgroundColor = ui::Color(0xFF3E66B9),
                  .isSliverAppBarExpanded = collapsed,
                  .showCloseButton = showCloseButton,
              }),
              ui::make<ui::SliverToBoxAdapter>({.child = ui::make<ui::SizedBox>({.height = 2000})}),
          },
  });
}

TEST(CustomSliverAppBarTest, ExpandedAndCollapsedLooks) {
  struct Case {
    bool collapsed;
    double verticalPadding;
    bool rounded;
    ui::FontWeight weight;
    std::optional<std::vector<ui::Shadow>> shadows;
  };
  const std::vector<ui::Shadow> titleShadow{
      {.color = ui::Color(0x29000000), .offset = {0, 3}, .blurRadius = 6}};
  for (const Case& c : {Case{false, 80, true, ui::FontWeight::w900, titleShadow},
                        Case{true, 16, false, ui::FontWeight::w500, std::nullopt}}) {
    SCOPED_TRACE(c.collapsed ? "collapsed" : "expanded");
    WidgetTester tester(kPhone);
    tester.pumpWidget(themedPage(header(c.collapsed, false)));
    const auto& bar = tester.widget<ui::SliverAppBar>(find::byType<ui::SliverAppBar>());
    EXPECT_TRUE(bar.args().pinned);
    EXPECT_EQ(bar.args().expandedHeight, 200);
    EXPECT_TRUE(bar.args().forceElevated);
    EXPECT_EQ(bar.args().elevation, 6);
    EXPECT_EQ(bar.args().shape != nullptr, c.rounded);
    const auto& space = tester.widget<ui::FlexibleSpaceBar>(find::byType<ui::FlexibleSpaceBar>());
    EXPECT_EQ(space.args().titlePadding, ui::EdgeInsets::symmetric(0, c.verticalPadding));
    EXPECT_EQ(space.args().expandedTitleScale, 1.0);
    const auto& title = tester.widget<ui::Text>(find::text("Assessments"));
    EXPECT_EQ(title.style()->color, ui::Color(0xFFFFFFFF));
    EXPECT_EQ(title.style()->fontWeight.value_or(ui::FontWeight::w400), c.weight);
    EXPECT_EQ(title.style()->shadows, c.shadows);
    // Without actions there is no close button.
    EXPECT_FALSE(tester.any(find::byType<CloseSdkButton>()));
  }
}

TEST(CustomSliverAppBarTest, CloseButtonAndSubtitleStyle) {
  WidgetTester tester(kPhone);
  tester.pumpWidget(themedPage(header(false, true)));
  EXPECT_TRUE(tester.any(find::byType<CloseSdkButton>()));
  // The default subtitle style is the theme's bodyMedium in white.
  const auto& subtitle = tester.widget<ui::Text>(find::text("Pick one"));
  EXPECT_EQ(subtitle.style()->color, ui::Color(0xFFFFFFFF));
  EXPECT_EQ(subtitle.style()->fontSize, ui::ThemeData::fallback().textTheme.bodyMedium.fontSize);

  ui::TextStyle given;
  given.color = ui::Color(0xFF112233);
  given.fontSize = 22;
  tester.pumpWidget(themedPage(header(false, true, given)));
  EXPECT_EQ(tester.widget<ui::Text>(find::text("Pick one")).style(), given);
}

TEST(PoweredByBottomTest, WhiteBarSixtyHighWithAnOptionalUpwardShadow) {
  for (bool shadow : {false, true}) {
    WidgetTester tester(kPhone);
    tester.pumpWidget(
        themedPage(ui::make<ui::SizedBox>({}), ui::make<PoweredByBottom>({.showShadow = shadow})));
    EXPECT_EQ(tester.getSize(find::byType<PoweredByBottom>()), (ui::Size{390, 60}));
    const auto& box = tester.widget<ui::Container>(
        find::byType<ui::Container>().descendantOf(find::byType<PoweredByBottom>()).first());
    ASSERT_TRUE(box.args().decoration.has_value());
    EXPECT_EQ(box.args().decoration->color, ui::Color(0xFFFFFFFF));
    if (shadow) {
      ASSERT_EQ(box.args().decoration->boxShadow.size(), 1u);
      EXPECT_EQ(box.args().decoration->boxShadow[0].offset, (ui::Offset{0, -3}));
      EXPECT_EQ(box.args().decoration->boxShadow[0].blurRadius, 6);
    } else {
      EXPECT_TRUE(box.args().decoration->boxShadow.empty());
    }
    const auto& line = tester.widget<ui::Text>(find::text("Powered by"));
    EXPECT_EQ(line.style()->color, ui::Color(0xFF4B84F6));
  }
}

// A module page with the close button; "open" pushes another page with one.
ui::WidgetPtr pageWithClose(const std::string& name) {
  return ui::make<ui::Scaffold>({
      .appBar = ui::make<ui::AppBar>(
          {.title = ui::Text::plain(name), .actions = {CloseSdkButton::constant()}}),
      .body = ui::make<ui::Builder>({.builder =
                                         [name](ui::BuildContext& context) {
                                           ui::BuildContext* c = &context;
                                           return ui::make<ui::GestureDetector>({
                                               .onTap =
                                                   [c, name] {
                                                     ui::Navigator::push(
                                                         *c,
                                                         ui::MaterialPageRoute::make({
                                                             .builder =
                                                                 [name](ui::BuildContext&) {
                                                                   return pageWithClose(name + "+");
                                                                 },
                                                             .settings = {.name = name + "+"},
                                                         }));
                                                   },
                                               .child = ui::Text::plain("open " + name),
                                           });
                                         }}),
  });
}

TEST(CloseSdkButtonTest, AsksTheHostThenPopsToTheFirstRoute) {
  WidgetTester tester(kPhone);
  int requests = 0;
  tester.engine().setOnSystemNavigatorPop([&requests] { ++requests; });
  tester.pumpWidget(ui::make<ui::MaterialApp>({.home = pageWithClose("home")}));

  // On the first route: the request goes out, nothing is popped.
  tester.tap(find::byType<CloseSdkButton>());
  tester.pumpAndSettle();
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(tester.any(find::text("open home")));

  tester.tap(find::text("open home"));
  tester.pumpAndSettle();
  tester.tap(find::text("open home+"));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.currentRouteName(), "home++");
  tester.tap(find::byType<CloseSdkButton>().last());
  tester.pumpAndSettle();
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(tester.any(find::text("open home")));
  EXPECT_FALSE(tester.any(find::text("open home+")));
}

TEST(FrameWidgetsTest, ListHeaderOverFooterRendered) {
  WidgetTester tester(kPhone);
  tester.pumpWidget(
      themedPage(header(false, true), ui::make<PoweredByBottom>({.showShadow = true})));
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.matchesGolden("frame_widgets_expanded"));
  tester.pumpWidget(
      themedPage(header(true, true), ui::make<PoweredByBottom>({.showShadow = true})));
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.matchesGolden("frame_widgets_collapsed"));
}

}  // namespace
}  // namespace velk
