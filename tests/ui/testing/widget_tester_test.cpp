#include "ui/testing/widget_tester.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/routes.h"
#include "ui/widgets/text.h"

namespace ui::testing {
namespace {

// A menu page whose entries open routes by name.
WidgetPtr menuApp() {
  return make<Navigator>({
      .initialRoute = "menu",
      .onGenerateRoute = [](const RouteSettings& settings) -> RoutePtr {
        return SlidePageRoute::make({
            .builder = [name = settings.name](BuildContext& context) -> WidgetPtr {
              if (name != "menu") return make<Center>({.child = Text::plain("Page " + name)});
              auto entry = [&context](const std::string& label, const std::string& route) {
                return make<GestureDetector>({
                    .onTap = [&context, route] { Navigator::pushNamed(context, route); },
                    .child = make<Padding>(
                        {.padding = EdgeInsets::all(16), .child = Text::plain(label)}),
                });
              };
              return make<Column>({.children = {entry("Assessments", "assessments"),
                                                entry("Prescriptions", "prescriptions"),
                                                Text::plain("Assessments")}});
            },
            .settings = settings,
        });
      },
  });
}

TEST(WidgetTesterTest, TapOpensTheRouteUnderItsName) {
  WidgetTester tester;
  tester.pumpWidget(menuApp());
  EXPECT_EQ(tester.count(find::text("Assessments")), 2);
  tester.tap(find::text("Assessments").first());
  int frames = tester.pumpAndSettle();
  EXPECT_GT(frames, 1);
  EXPECT_EQ(tester.currentRouteName(), "assessments");
  EXPECT_TRUE(tester.any(find::text("Page assessments")));
}

TEST(WidgetTesterTest, FindersNarrowAndNest) {
  WidgetTester tester;
  tester.pumpWidget(
      make<Column>({.children = {
                        make<Padding>({.key = valueKey("first"), .child = Text::plain("x")}),
                        make<Padding>({.key = valueKey("second"), .child = Text::plain("x")}),
                    }}));
  EXPECT_EQ(tester.count(find::text("x")), 2);
  EXPECT_EQ(tester.count(find::text("x").at(1)), 1);
  EXPECT_EQ(tester.count(find::text("x").at(2)), 0);
  EXPECT_LT(tester.getTopLeft(find::text("x").first()).dy,
            tester.getTopLeft(find::text("x").last()).dy);
  EXPECT_EQ(&tester.element(find::text("x").descendantOf(find::byKey(valueKey("second")))),
            tester.elements(find::text("x")).back());
  EXPECT_EQ(tester.count(find::byType<Padding>()), 2);
  EXPECT_EQ(tester.count(find::byWidgetPredicate([](const Widget& w) {
    auto* p = dynamic_cast<const Padding*>(&w);
    return p && keysEqual(p->key(), valueKey("first"));
  })),
            1);
}

class Broken : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
  };
  explicit Broken(Args args) : StatelessWidget(args.key) {}
  WidgetPtr build(BuildContext&) const override { throw std::runtime_error("broken build"); }
};

TEST(WidgetTesterTest, BuildFailuresMustBeTaken) {
  {
    WidgetTester tester;
    tester.pumpWidget(make<Center>({.child = make<Broken>({})}));
    EXPECT_EQ(tester.takeExceptionMessage(), "broken build");
    EXPECT_EQ(tester.takeException(), nullptr);
  }
  EXPECT_NONFATAL_FAILURE(
      {
        WidgetTester tester;
        tester.pumpWidget(make<Broken>({}));
      },
      "broken build");
}

TEST(WidgetTesterTest, PumpMovesTheFakeClockAndRunsTimers) {
  WidgetTester tester;
  bool fired = false;
  tester.runner().startTimer(milliseconds(500), [&] { fired = true; });
  tester.pumpWidget(SizedBox::shrink());
  tester.pump(milliseconds(499));
  EXPECT_FALSE(fired);
  tester.pump(milliseconds(1));
  EXPECT_TRUE(fired);
  EXPECT_EQ(tester.clock().now(), milliseconds(500));
}

}  // namespace
}  // namespace ui::testing
