/*
 * Widget tests on a phone-sized tester: the app bar's layout and back-button navigation, the
 * pinned collapsing header's extents and elevation, the pure collapse math of FlexibleSpaceBar,
 * and the Scaffold body's response to a keyboard inset.
 */
#include "ui/material/app_bar.h"

#include <gtest/gtest.h>

#include "ui/material/card.h"
#include "ui/material/flexible_space_bar.h"
#include "ui/material/icon_button.h"
#include "ui/material/material_app.h"
#include "ui/material/page.h"
#include "ui/material/scaffold.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

// The 47 px top padding is counted into the bar's height, and the 34 px bottom padding is left
// below the body.
const WidgetTester::Options kPhone{.size = {390, 844},
                                   .padding = EdgeInsets::fromLTRB(0, 47, 0, 34)};

TEST(AppBarTest, ToolbarBelowTheStatusBarWithTitleAndActions) {
  WidgetTester tester(kPhone);
  tester.pumpWidget(make<MaterialApp>({.home = make<Scaffold>({
                                           .appBar = make<AppBar>({
                                               .title = Text::plain("Title"),
                                               .actions = {make<IconButton>({
                                                   .onPressed = [] {},
                                                   .icon = make<Icon>({.icon = IconData{0xE16A}}),
                                               })},
                                           }),
                                           .body = Text::plain("body"),
                                       })}));
  // The bar is 103 high: a 56 px toolbar plus the 47 px top padding.
  EXPECT_EQ(tester.getSize(find::byType<AppBar>()), (Size{390, 56 + 47}));
  // The first route has no back button; the title starts after the title spacing.
  EXPECT_FALSE(tester.any(find::byType<BackButton>()));
  Rect title = tester.getRect(find::text("Title"));
  EXPECT_EQ(title.left, 16);
  // Centred in the 56 px toolbar, at 47 + 28 = 75.
  EXPECT_NEAR(title.center().dy, 47 + 28, 1);
  Rect action = tester.getRect(find::byType<IconButton>());
  EXPECT_EQ(action.right, 390);
  // The action is flush with the right edge, 48 wide, and as tall as the toolbar.
  EXPECT_EQ(action.size(), (Size{48, 56}));
  // The body starts under the bar.
  EXPECT_EQ(tester.getTopLeft(find::text("body")).dy, 103);
}

TEST(AppBarTest, PushedRouteGetsABackButtonThatPops) {
  WidgetTester tester(kPhone);
  tester.pumpWidget(make<MaterialApp>({.home = Text::plain("first")}));
  BuildContext& context = tester.element(find::text("first"));
  // The push uses the first page's context, and pumpAndSettle then runs the transition to the end.
  Navigator::push(
      context,
      MaterialPageRoute::make({
          .builder = [](BuildContext&) -> WidgetPtr {
            return make<Scaffold>({
                .appBar = make<AppBar>({.title = Text::plain("Second"), .centerTitle = true}),
            });
          },
          .settings = {.name = "second"},
      }));
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(find::byType<BackButton>()));
  // The back button is a 56 px square at the left, just under the 47 px top padding.
  EXPECT_EQ(tester.getRect(find::byType<BackButton>()), Rect::fromLTWH(0, 47, 56, 56));
  // centerTitle puts the title at 195, half the 390 px width.
  EXPECT_NEAR(tester.getCenter(find::text("Second")).dx, 195, 0.5);
  tester.tap(find::byType<BackButton>());
  tester.pumpAndSettle();
  // Tapping the back button pops back to the home route, "/".
  EXPECT_EQ(tester.currentRouteName(), "/");
  EXPECT_TRUE(tester.any(find::text("first")));
}

// A pinned collapsing header over a list, as the list screens use it.
struct PinnedHeaderFixture {
  // Shared with the tests so they can jump the scroll position directly.
  ScrollControllerPtr controller = ScrollController::make();
  WidgetPtr app(bool forceElevated) const {
    return make<MaterialApp>({.home = make<Scaffold>({.body = make<CustomScrollView>({
                                  .controller = controller,
                                  .slivers = {
                                      make<SliverAppBar>({
                                          .flexibleSpace = make<FlexibleSpaceBar>({
                                              .title = Text::plain("HEADER"),
                                              .background = make<ColoredBox>({.color = Color(0xFF00FF00)}),
                                              .centerTitle = true,
                                          }),
                                          .elevation = 6,
                                          .forceElevated = forceElevated,
                                          .expandedHeight = 200,
                                          .pinned = true,
                                      }),
                                      make<SliverList>({.delegate = SliverChildBuilderDelegate::make(
                                                            [](BuildContext&, int i) -> WidgetPtr {
                                                              return make<Card>({.child = make<SizedBox>({
                                                                  .height = 100,
                                                                  .child = Text::plain("card " + std::to_string(i)),
                                                              })});
                                                            },
                                                            30)}),
                                  },
                              })})});
  }
};

TEST(SliverAppBarTest, PinnedHeaderShrinksWithTheScrollAndStaysAtTheToolbar) {
  WidgetTester tester(kPhone);
  PinnedHeaderFixture fixture;
  tester.pumpWidget(fixture.app(false));
  struct Step {
    double offset;
    double height;
    double elevation;
  };
  // Extents: max 47 + 200, min 47 + 56; raised only once fully collapsed.
  for (Step step : {Step{0, 247, 0}, Step{100, 147, 0}, Step{144, 103, 0}, Step{145, 103, 6},
                    Step{600, 103, 6}}) {
    SCOPED_TRACE(step.offset);
    // Worked numbers: offset 100 shrinks the header from 247 to 147. At 144 it has reached its
    // minimum of 103 but is still flat, and at 145, one pixel further, it raises to 6. At 600 it
    // stays pinned at 103.
    fixture.controller->jumpTo(step.offset);
    tester.pump();
    EXPECT_EQ(tester.getRect(find::byType<AppBar>()), Rect::fromLTWH(0, 0, 390, step.height));
    EXPECT_EQ(tester.widget<AppBar>(find::byType<AppBar>()).args().elevation, step.elevation);
  }
  // The first card sits right under the header at the top.
  fixture.controller->jumpTo(0);
  tester.pump();
  // The text of the first card starts 4 px below the header's bottom edge at 247.
  EXPECT_EQ(tester.getTopLeft(find::text("card 0")).dy, 247 + 4);
}

TEST(SliverAppBarTest, ForcedElevationShowsWhileExpanded) {
  WidgetTester tester(kPhone);
  PinnedHeaderFixture fixture;
  tester.pumpWidget(fixture.app(true));
  // At offset 0, where the unforced header in the previous test shows 0, this one is already
  // raised to 6.
  EXPECT_EQ(tester.widget<AppBar>(find::byType<AppBar>()).args().elevation, 6);
}

TEST(FlexibleSpaceBarTest, CollapseFractionBackgroundOffsetAndFade) {
  struct Case {
    double current;
    double t;
    double parallaxTop;
    double pinTop;
    double opacity;
  };
  // min 100, max 300: fading starts at t = 1 - 56/200 = 0.72.
  for (Case c : {Case{300, 0, 0, 0, 1}, Case{200, 0.5, -25, -100, 1},
                 Case{128, 0.86, -43, -172, 0.5}, Case{100, 1, -50, -200, 0}}) {
    SCOPED_TRACE(c.current);
    // The fraction is (max - current) / (max - min): for 128 that is 172 / 200 = 0.86.
    EXPECT_NEAR(FlexibleSpaceBar::collapseFraction(100, 300, c.current), c.t, 1e-9);
    // Parallax moves the background up by a quarter of the collapse: 0.86 × 200 / 4 = 43.
    EXPECT_NEAR(FlexibleSpaceBar::backgroundTop(CollapseMode::parallax, 100, 300, c.current),
                c.parallaxTop, 1e-9);
    // Pin moves it up by the full collapse, max - current: 300 - 128 = 172.
    EXPECT_NEAR(FlexibleSpaceBar::backgroundTop(CollapseMode::pin, 100, 300, c.current), c.pinTop,
                1e-9);
    EXPECT_EQ(FlexibleSpaceBar::backgroundTop(CollapseMode::none, 100, 300, c.current), 0);
    // The opacity falls linearly from t = 0.72 to t = 1, so t = 0.86, halfway between them, gives
    // 0.5.
    EXPECT_NEAR(FlexibleSpaceBar::backgroundOpacity(100, 300, c.current), c.opacity, 1e-9);
  }
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// The 300 px keyboard inset shrinks the body only when resizeToAvoidBottomInset is set.
TEST(ScaffoldTest, BodyShrinksAboveTheKeyboardOnlyWhenAskedTo) {
  for (bool resize : {true, false}) {
    SCOPED_TRACE(resize);
    WidgetTester tester(kPhone);
    tester.pumpWidget(
        make<MaterialApp>({.home = make<Scaffold>({
                               .appBar = make<AppBar>({.title = Text::plain("T")}),
                               .body = make<SizedBox>({.key = ValueKey<std::string>::make("body")}),
                               .resizeToAvoidBottomInset = resize,
                           })}));
    ViewportMetrics metrics = tester.engine().metrics();
    // The metrics are copied, only the bottom inset is changed, and the copy is pushed back to the
    // engine.
    metrics.viewInsets = EdgeInsets::only(0, 0, 0, 300);
    tester.engine().setViewport(metrics);
    tester.pump();
    double height = tester.getSize(find::byKey(ValueKey<std::string>::make("body"))).height;
    // With resizing, the body is 844 - 103 - 300 = 441 high. Without it, the body runs down to the
    // screen bottom, 741.
    EXPECT_EQ(height, resize ? 844 - 103 - 300 : 844 - 103);
  }
}

}  // namespace
}  // namespace ui
