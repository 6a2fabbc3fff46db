/*
 * Tests a Navigator built from named routes: pushing and popping with a result, popUntil, finding
 * the enclosing route, dialogs over pages, muting a covered page's animations and reporting
 * unknown names. The app helper generates a SlidePageRoute holding a CounterPage for every name,
 * and each page counts taps in its state. A count still showing after a push and pop proves that
 * the lower page's state survived. Tests pump frames at set times to look at routes
 * mid-transition, then settle.
 */
#include "ui/widgets/navigator.h"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>

#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/routes.h"
#include "ui/widgets/text.h"
#include "ui/widgets/ticker_provider.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

// A page that counts taps in its state, so tests can see whether the state survived.
class CounterPage : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string title = {};
  };
  explicit CounterPage(Args args) : StatefulWidget(args.key), title(std::move(args.title)) {}
  std::unique_ptr<StateBase> createState() const override;
  std::string title;
};

class CounterPageState : public State<CounterPage> {
 public:
  WidgetPtr build(BuildContext&) override {
    // A tap increments count through setState, so the text "title count" changes, e.g. "home 0" to
    // "home 1"; the opaque behaviour lets the whole page take taps, not just the text.
    return make<GestureDetector>({
        .onTap = [this] { setState([this] { ++count; }); },
        .behavior = HitTestBehavior::opaque,
        .child = make<Center>({.child = Text::plain(widget().title + " " + std::to_string(count))}),
    });
  }
  int count = 0;
};

std::unique_ptr<StateBase> CounterPage::createState() const {
  return std::make_unique<CounterPageState>();
}

RoutePtr pageRoute(const std::string& name) {
  // Capturing name by value keeps the builder valid after pageRoute returns.
  return SlidePageRoute::make({
      .builder = [name](BuildContext&) { return make<CounterPage>({.title = name}); },
      .settings = {.name = name},
  });
}

WidgetPtr app() {
  // Every name, including the initial "home", gets a page route; none is rejected.
  return make<Navigator>({.initialRoute = "home", .onGenerateRoute = [](const RouteSettings& s) {
                            return pageRoute(s.name);
                          }});
}

NavigatorState& navigatorOf(WidgetTester& tester) {
  // Looks up the state of the single Navigator in the tree.
  return tester.state<NavigatorState>(find::byType<Navigator>());
}

TEST(NavigatorTest, PushAndPopWithAResultKeepingTheStateBelow) {
  WidgetTester tester;
  tester.pumpWidget(app());
  EXPECT_EQ(tester.currentRouteName(), "home");
  // Tapping the home page's text raises its count to 1.
  tester.tap(find::text("home 0"));
  tester.pump();
  EXPECT_EQ(tester.count(find::text("home 1")), 1);

  // The returned future completes with the value later given to pop.
  Future<std::any> result = navigatorOf(tester).pushNamed("details");
  // The first pump starts the transition, so the timed pump after it advances the slide.
  tester.pump();
  tester.pump(milliseconds(150));
  // Halfway through the slide both pages show.
  EXPECT_EQ(tester.count(find::text("details 0")), 1);
  EXPECT_EQ(tester.count(find::text("home 1")), 1);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.currentRouteName(), "details");
  // The covered page is kept, offstage: finders do not see it.
  EXPECT_EQ(tester.count(find::text("home 1")), 0);
  // Passing false to find::text includes offstage widgets, which finds the covered page with its
  // count of 1 kept.
  EXPECT_EQ(tester.count(find::text("home 1", false)), 1);
  // Once the slide has ended, the centred text on the 800-pixel-wide surface starts at 400 - width
  // / 2.
  EXPECT_EQ(tester.getTopLeft(find::text("details 0")).dx,
            400 - tester.getSize(find::text("details 0")).width / 2);

  navigatorOf(tester).pop(std::string("done"));
  tester.pumpAndSettle();
  ASSERT_TRUE(result.isCompleted());
  // The result comes back as a std::any holding the std::string given to pop.
  EXPECT_EQ(std::any_cast<std::string>(result.get()), "done");
  EXPECT_EQ(tester.currentRouteName(), "home");
  EXPECT_EQ(tester.count(find::text("home 1")), 1);
  // After the pop the details page is gone, even offstage.
  EXPECT_EQ(tester.count(find::text("details 0", false)), 0);
}

TEST(NavigatorTest, PopUntilStopsAtTheMatchingRouteAndReportsRoutePositions) {
  WidgetTester tester;
  tester.pumpWidget(app());
  NavigatorState& navigator = navigatorOf(tester);
  // Three pushes before settling give a history of home, a, b and c.
  for (const char* name : {"a", "b", "c"}) navigator.pushNamed(name);
  tester.pumpAndSettle();
  ASSERT_EQ(navigator.history().size(), 4u);
  EXPECT_TRUE(navigator.history().front()->isFirst());
  EXPECT_TRUE(navigator.history().back()->isCurrent());
  EXPECT_TRUE(navigator.canPop());

  // Pops routes from the top until the predicate matches "a", leaving home and a.
  navigator.popUntil(withName("a"));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.currentRouteName(), "a");
  EXPECT_EQ(navigator.history().size(), 2u);

  navigator.popUntil([](const Route& r) { return r.isFirst(); });
  tester.pumpAndSettle();
  EXPECT_EQ(tester.currentRouteName(), "home");
  EXPECT_FALSE(navigator.canPop());
  // maybePop on the only remaining route resolves to false.
  EXPECT_FALSE(navigator.maybePop().get());
}

TEST(NavigatorTest, ModalRouteOfFindsTheEnclosingRoute) {
  WidgetTester tester;
  ModalRoute* seen = nullptr;
  // No initialRoute is given, and the test expects the generator to be asked for "/".
  tester.pumpWidget(make<Navigator>({.onGenerateRoute = [&seen](const RouteSettings& s) {
    return SlidePageRoute::make({.builder =
                                     [&seen](BuildContext& context) {
                                       // ModalRoute::of finds the route around the builder's
                                       // context; it is kept for the checks after the pump.
                                       seen = ModalRoute::of(context);
                                       return SizedBox::shrink();
                                     },
                                 .settings = s});
  }}));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->settings().name, "/");
  EXPECT_TRUE(seen->isCurrent());
}

TEST(NavigatorTest, DialogOverAPageBlocksItAndClosesOnTheBarrier) {
  WidgetTester tester;
  tester.pumpWidget(app());
  // The home page's text element serves as a context below the Navigator for opening the dialog.
  BuildContext& context = tester.element(find::text("home 0"));
  Future<std::any> closed = showGeneralDialog(
      context, {.pageBuilder =
                    [](BuildContext&, const AnimationPtr<double>&, const AnimationPtr<double>&) {
                      return make<Center>(
                          {.child = make<SizedBox>(
                               {.width = 200, .height = 100, .child = Text::plain("Dialog")})});
                    },
                .barrierDismissible = true,
                .barrierLabel = "Dismiss"});
  tester.pump();
  tester.pump(milliseconds(100));
  // A linear fade: halfway there.
  EXPECT_NEAR(tester.widget<Opacity>(find::byType<Opacity>().last()).opacity(), 0.5, 0.01);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.count(find::text("Dialog")), 1);
  // The page stays visible under the dialog but the barrier takes its taps.
  EXPECT_EQ(tester.count(find::text("home 0")), 1);
  // The centred 200 by 100 dialog leaves (20, 20) on the barrier, and barrierDismissible lets a
  // tap there close it.
  tester.tapAt({20, 20});
  tester.pumpAndSettle();
  // Still "home 0": the barrier took the tap, so the page's counter did not change.
  EXPECT_EQ(tester.count(find::text("home 0")), 1);
  EXPECT_EQ(tester.count(find::text("Dialog")), 0);
  ASSERT_TRUE(closed.isCompleted());
  // Closing by the barrier completes the future with an empty std::any.
  EXPECT_FALSE(closed.get().has_value());
}

// A page that animates for ever (like a progress spinner) and counts its ticks.
class Spinner : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    int* ticks = nullptr;
  };
  explicit Spinner(Args args) : StatefulWidget(args.key), ticks(args.ticks) {}
  std::unique_ptr<StateBase> createState() const override;
  int* ticks;
};

class SpinnerState : public State<Spinner> {
 public:
  void initState() override {
    // The ticker provider is pointed at this state's context before the controller is made from
    // it; didChangeDependencies refreshes it, which the muting test relies on.
    vsync_.update(context());
    controller_ = AnimationController::make({.vsync = &vsync_, .duration = seconds(1)});
    // Each tick increments the count through the widget's pointer; the Subscription member holds
    // the listener for the state's lifetime.
    listening_ = controller_->addListener([this] { ++*widget().ticks; });
    // repeat runs the controller with no end, so frames keep being scheduled while it ticks.
    controller_->repeat();
  }
  void didChangeDependencies() override { vsync_.update(context()); }
  // The controller is disposed together with the state.
  void dispose() override { controller_->dispose(); }
  WidgetPtr build(BuildContext&) override { return SizedBox::shrink(); }

 private:
  StateTickerProvider vsync_;
  std::shared_ptr<AnimationController> controller_;
  Subscription listening_;
};

std::unique_ptr<StateBase> Spinner::createState() const { return std::make_unique<SpinnerState>(); }

TEST(NavigatorTest, AnimationsOfACoveredPageAreMuted) {
  WidgetTester tester;
  int ticks = 0;
  tester.pumpWidget(
      make<Navigator>({.onGenerateRoute = [&ticks](const RouteSettings& s) -> RoutePtr {
        // Only the first route, "/", hosts the spinner; every other name gets a counter page.
        if (s.name == "/") {
          return SlidePageRoute::make(
              {.builder = [&ticks](BuildContext&) { return make<Spinner>({.ticks = &ticks}); },
               .settings = s});
        }
        return pageRoute(s.name);
      }}));
  tester.pump(milliseconds(100));
  EXPECT_GT(ticks, 0);
  // The spinner keeps frames scheduled, so an unbounded settle would not finish here.
  EXPECT_TRUE(tester.engine().hasScheduledFrame());

  navigatorOf(tester).pushNamed("cover");
  tester.pumpAndSettle(milliseconds(100), seconds(10));  // settles: the spinner is muted
  int covered = ticks;
  tester.pump(seconds(1));
  // A full second with no new ticks shows that the ticker stays muted while its page is covered.
  EXPECT_EQ(ticks, covered);

  navigatorOf(tester).pop();
  tester.pump();
  tester.pump(milliseconds(100));
  // After the pop the spinner's page is uncovered and its ticks resume.
  EXPECT_GT(ticks, covered);
}

TEST(NavigatorTest, UnknownRouteNameIsReported) {
  WidgetTester tester;
  // The generator returns a null route for the initial name, and the navigator's error is held by
  // the tester for takeExceptionMessage.
  tester.pumpWidget(
      make<Navigator>({.initialRoute = "nowhere",
                       .onGenerateRoute = [](const RouteSettings&) { return RoutePtr(); }}));
  auto message = tester.takeExceptionMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, "Could not find a generator for route \"nowhere\"");
}

}  // namespace
}  // namespace ui
