#include <gtest/gtest.h>

#include <any>

#include "ui/material/app_bar.h"
#include "ui/material/buttons.h"
#include "ui/material/dialog.h"
#include "ui/material/icon_button.h"
#include "ui/material/material.h"
#include "ui/material/material_app.h"
#include "ui/material/page.h"
#include "ui/material/scaffold.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

RoutePtr page(const std::string& name, bool fullscreenDialog = false) {
  return MaterialPageRoute::make({
      .builder = [name](BuildContext&) -> WidgetPtr {
        return make<Scaffold>({.appBar = make<AppBar>({.title = Text::plain(name)}),
                               .body = Text::plain("page " + name)});
      },
      .settings = {.name = name},
      .fullscreenDialog = fullscreenDialog,
  });
}

TEST(NavigationTest, PopUntilARouteNameLeavesItOnTop) {
  WidgetTester tester;
  tester.pumpWidget(make<MaterialApp>({.home = Text::plain("home")}));
  NavigatorState& navigator = tester.state<NavigatorState>(find::byType<Navigator>());
  navigator.push(page("assessments"));
  navigator.push(page("preview"));
  Future<std::any> confirm = navigator.push(page("confirm", true));
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(find::byType<CloseButton>()));
  EXPECT_EQ(tester.currentRouteName(), "confirm");

  navigator.popUntil(withName("assessments"));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.currentRouteName(), "assessments");
  EXPECT_TRUE(tester.any(find::text("page assessments")));
  ASSERT_TRUE(confirm.isCompleted());
  EXPECT_FALSE(confirm.get().has_value());

  // A name nobody has: everything but... nothing matches, so every route goes down to the first.
  navigator.popUntil([](const Route& r) { return r.isFirst(); });
  tester.pumpAndSettle();
  EXPECT_EQ(tester.currentRouteName(), "/");
  EXPECT_TRUE(tester.any(find::text("home")));
}

TEST(NavigationTest, DismissibleDialogClosesOnTheBarrierAndReturnsNothing) {
  WidgetTester tester({.size = {400, 600}});
  tester.pumpWidget(make<MaterialApp>({.home = Text::plain("home")}));
  Color page = tester.engine().surface()->pixel(5, 5);
  Future<std::any> result =
      showDialog(tester.element(find::text("home")),
                 {
                     .builder = [](BuildContext&) -> WidgetPtr {
                       return make<AlertDialog>(
                           {.title = Text::plain("Error"), .content = Text::plain("Exception: x")});
                     },
                 });
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(find::text("Error")));
  // M2 dialog: 280 wide at least, centred, title 24 in from its corner.
  Rect dialog = tester.getRect(find::byType<Material>().last());
  EXPECT_GE(dialog.width(), 280);
  EXPECT_NEAR(dialog.center().dx, 200, 0.5);
  EXPECT_NEAR(dialog.center().dy, 300, 0.5);
  EXPECT_EQ(tester.getTopLeft(find::text("Error")) - dialog.topLeft(), (Offset{24, 24}));
  // The barrier is black54 over the page.
  Color barrier = tester.engine().surface()->pixel(5, 5);
  EXPECT_NEAR(barrier.red(), page.red() * (255 - 0x8A) / 255, 2);

  tester.tapAt({5, 5});
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::text("Error")));
  ASSERT_TRUE(result.isCompleted());
  EXPECT_FALSE(result.get().has_value());
}

TEST(NavigationTest, NonDismissibleDialogStaysUntilItsButtonPopsWithAResult) {
  WidgetTester tester({.size = {400, 600}});
  tester.pumpWidget(make<MaterialApp>({.home = Text::plain("home")}));
  Future<std::any> result =
      showDialog(tester.element(find::text("home")),
                 {
                     .builder = [](BuildContext&) -> WidgetPtr {
                       return make<AlertDialog>({
                           .title = Text::plain("Sure?"),
                           .actions = {make<Builder>({.builder = [](BuildContext& c) -> WidgetPtr {
                             BuildContext* context = &c;
                             return make<TextButton>(
                                 {.onPressed = [context] { Navigator::pop(*context, true); },
                                  .child = Text::plain("Close")});
                           }})},
                       });
                     },
                     .barrierDismissible = false,
                 });
  tester.pumpAndSettle();
  tester.tapAt({5, 5});
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(find::text("Sure?")));
  tester.tap(find::text("Close"));
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::text("Sure?")));
  ASSERT_TRUE(result.isCompleted());
  EXPECT_TRUE(std::any_cast<bool>(result.get()));
}

TEST(NavigationTest, GeneralDialogIsNotDismissibleAndFadesIn) {
  WidgetTester tester({.size = {400, 600}});
  tester.pumpWidget(make<MaterialApp>({.home = Text::plain("home")}));
  showGeneralDialog(tester.element(find::text("home")),
                    {.pageBuilder = [](BuildContext&, const AnimationPtr<double>&,
                                       const AnimationPtr<double>&) -> WidgetPtr {
                       return make<Center>({.child = Text::plain("page")});
                     },
                     .barrierLabel = "Dialog",
                     .barrierColor = Color(0xFF3E66B9),
                     .transitionDuration = milliseconds(300)});
  Color page = tester.engine().surface()->pixel(5, 5);
  tester.pump();
  tester.pump(milliseconds(150));
  // Half way through the linear fade the barrier is half drawn.
  Color half = tester.engine().surface()->pixel(5, 5);
  EXPECT_NEAR(half.red(), (page.red() + 0x3E) / 2, 3) << page;
  tester.pumpAndSettle();
  EXPECT_EQ(tester.engine().surface()->pixel(5, 5), Color(0xFF3E66B9));
  tester.tapAt({5, 5});
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(find::text("page")));
}

}  // namespace
}  // namespace ui
