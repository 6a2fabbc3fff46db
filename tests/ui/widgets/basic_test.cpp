#include "ui/widgets/basic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/testing/widget_tester.h"
#include "ui/widgets/container.h"
#include "ui/widgets/future_builder.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/layout_builder.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

WidgetPtr box(const char* key, double w, double h) {
  return make<SizedBox>({.key = valueKey(key), .width = w, .height = h});
}

TEST(BasicWidgetsTest, LayoutOfBasicWidgets) {
  struct Case {
    const char* name;
    WidgetPtr tree;
    Rect expected;  // of the widget keyed "a", in an 800 × 600 screen
  };
  const Case cases[] = {
      {"padding around a centred box",
       make<Center>(
           {.child = make<Padding>(
                {.key = valueKey("a"), .padding = EdgeInsets::all(8), .child = box("b", 10, 10)})}),
       Rect::fromLTWH(387, 287, 26, 26)},
      {"align bottom right",
       make<Align>({.alignment = Alignment::bottomRight(), .child = box("a", 20, 10)}),
       Rect::fromLTWH(780, 590, 20, 10)},
      {"row: fixed child, then flex 1 and 2 share the rest",
       make<Row>({.children = {box("f", 200, 10), make<Expanded>({.child = box("x", 0, 10)}),
                               make<Expanded>({.flex = 2, .child = box("a", 0, 10)})}}),
       Rect::fromLTWH(400, 295, 400, 10)},
      {"column centred on the main axis, start on the cross axis",
       make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                     .crossAxisAlignment = CrossAxisAlignment::start,
                     .children = {box("x", 50, 100), box("a", 30, 100)}}),
       Rect::fromLTWH(0, 300, 30, 100)},
      {"spacer pushes to the end", make<Row>({.children = {make<Spacer>({}), box("a", 40, 40)}}),
       Rect::fromLTWH(760, 280, 40, 40)},
      {"positioned in a stack",
       make<Align>(
           {.alignment = Alignment::topLeft(),
            .child = make<Stack>(
                {.children = {box("x", 100, 100),
                              make<Positioned>(
                                  {.right = 10, .bottom = 20, .child = box("a", 30, 30)})}})}),
       Rect::fromLTWH(60, 50, 30, 30)},
      {"fractionally sized",
       make<FractionallySizedBox>(
           {.widthFactor = 0.5, .heightFactor = 0.25, .child = box("a", kInfinity, kInfinity)}),
       Rect::fromLTWH(200, 225, 400, 150)},
      {"aspect ratio inside a width",
       make<Center>({.child = make<SizedBox>(
                         {.width = 200,
                          .child = make<AspectRatio>({.key = valueKey("a"), .aspectRatio = 2})})}),
       Rect::fromLTWH(300, 250, 200, 100)},
      {"container: margin, then a fixed size, then padding around the child",
       make<Align>({.alignment = Alignment::topLeft(),
                    .child = make<Container>(
                        {.padding = EdgeInsets::all(5),
                         .color = Color(0xFF00FF00),
                         .width = 50,
                         .height = 40,
                         .margin = EdgeInsets::all(10),
                         .child = SizedBox::expand(make<SizedBox>({.key = valueKey("a")}))})}),
       Rect::fromLTWH(15, 15, 40, 30)},
      {"empty container in a loose space is nothing",
       make<Center>({.child = make<Container>({.key = valueKey("a"), .color = Color(0xFF00FF00)})}),
       Rect::fromLTWH(0, 0, 800, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    tester.pumpWidget(c.tree);
    EXPECT_EQ(tester.getRect(find::byKey(valueKey("a"))), c.expected);
  }
}

TEST(BasicWidgetsTest, TapReachesTheGestureDetectorUnderThePointer) {
  WidgetTester tester;
  std::vector<std::string> taps;
  auto button = [&](const char* name) {
    return make<GestureDetector>({
        .onTap = [&taps, name] { taps.push_back(name); },
        .behavior = HitTestBehavior::opaque,
        .child = make<SizedBox>({.key = valueKey(name), .width = 100, .height = 100}),
    });
  };
  tester.pumpWidget(make<Row>({.children = {button("left"), button("right")}}));
  tester.tap(find::byKey(valueKey("right")));
  tester.tap(find::byKey(valueKey("left")));
  tester.tapAt({300, 300});  // nothing there
  EXPECT_EQ(taps, (std::vector<std::string>{"right", "left"}));

  // The top child of a stack takes the hit; an IgnorePointer lets it through.
  for (bool ignoring : {false, true}) {
    taps.clear();
    tester.pumpWidget(
        make<Stack>({.children = {
                         button("below"),
                         make<IgnorePointer>({.ignoring = ignoring, .child = button("above")}),
                     }}));
    tester.tapAt({50, 50});
    EXPECT_EQ(taps, (std::vector<std::string>{ignoring ? "below" : "above"}));
  }
}

TEST(BasicWidgetsTest, ATapThatMovesPastTheSlopBecomesADrag) {
  WidgetTester tester;
  int taps = 0;
  double dragged = 0;
  tester.pumpWidget(make<GestureDetector>({
      .onTap = [&] { ++taps; },
      .onVerticalDragUpdate = [&](const DragUpdateDetails& d) { dragged += d.delta.dy; },
      .behavior = HitTestBehavior::opaque,
      .child = make<SizedBox>({.key = valueKey("area"), .width = 200, .height = 200}),
  }));
  tester.drag(find::byKey(valueKey("area")), {0, 50});
  EXPECT_EQ(taps, 0);
  EXPECT_GT(dragged, 0);
  tester.tap(find::byKey(valueKey("area")));
  EXPECT_EQ(taps, 1);
}

TEST(BasicWidgetsTest, TextInheritsDefaultStyleAndIsFoundByItsText) {
  WidgetTester tester;
  tester.pumpWidget(make<DefaultTextStyle>({
      .style = TextStyle{.color = Color(0xFF112233), .fontSize = 20},
      .child = make<Column>({.children =
                                 {
                                     Text::plain("Hello"),
                                     Text::plain("World", TextStyle{.fontSize = 10}),
                                     make<Icon>({.icon = IconData{.codePoint = 0xE16A}}),
                                 }}),
  }));
  EXPECT_EQ(tester.count(find::text("Hello")), 1);
  EXPECT_EQ(tester.count(find::textContaining("orl")), 1);
  EXPECT_EQ(tester.count(find::text("Nope")), 0);
  EXPECT_EQ(tester.count(find::byIcon(0xE16A)), 1);
  EXPECT_EQ(tester.getSize(find::byIcon(0xE16A)), (Size{24, 24}));
  // The larger inherited font makes the first line taller than the second.
  EXPECT_GT(tester.getSize(find::text("Hello")).height, tester.getSize(find::text("World")).height);
  const auto& rich = tester.widget<RichText>(find::byType<RichText>().first());
  EXPECT_EQ(rich.text().toPlainText(), "Hello");
}

TEST(BasicWidgetsTest, SafeAreaInsetsBySystemPaddingOnTheChosenSides) {
  WidgetTester tester({.padding = EdgeInsets::fromLTRB(0, 44, 0, 34)});
  tester.pumpWidget(make<SafeArea>({.child = make<SizedBox>({.key = valueKey("a")})}));
  EXPECT_EQ(tester.getRect(find::byKey(valueKey("a"))), (Rect{0, 44, 800, 566}));
  tester.pumpWidget(make<SafeArea>({.top = false,
                                    .minimum = EdgeInsets::only(8),
                                    .child = make<SizedBox>({.key = valueKey("a")})}));
  EXPECT_EQ(tester.getRect(find::byKey(valueKey("a"))), (Rect{8, 0, 800, 566}));
}

TEST(BasicWidgetsTest, FutureBuilderShowsWaitingThenTheValueOrTheError) {
  WidgetTester tester;
  auto view = [](Future<int> future) {
    return make<FutureBuilder<int>>({
        .future = future,
        .builder = [](BuildContext&, const AsyncSnapshot<int>& s) -> WidgetPtr {
          if (s.hasError()) return Text::plain("error");
          if (s.connectionState != ConnectionState::done) return Text::plain("waiting");
          return Text::plain("value " + std::to_string(*s.data));
        },
    });
  };
  Promise<int> promise(tester.runner());
  Future<int> future = promise.future();
  tester.pumpWidget(view(future));
  EXPECT_TRUE(tester.any(find::text("waiting")));
  tester.pumpWidget(view(future));  // the same future again: still waiting, not restarted
  promise.setValue(5);
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("value 5")));
  tester.pumpWidget(view(future));
  EXPECT_TRUE(tester.any(find::text("value 5")));

  Promise<int> failing(tester.runner());
  tester.pumpWidget(view(failing.future()));
  EXPECT_TRUE(tester.any(find::text("waiting")));
  failing.setError(std::make_exception_ptr(std::runtime_error("nope")));
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("error")));
}

TEST(BasicWidgetsTest, LayoutBuilderBuildsForTheSpaceItGets) {
  WidgetTester tester;
  std::vector<double> widths;
  auto tree = [&](double width) {
    return make<Center>(
        {.child = make<SizedBox>({
             .width = width,
             .child = make<LayoutBuilder>(
                 {.builder = [&widths](BuildContext&, const BoxConstraints& c) -> WidgetPtr {
                   widths.push_back(c.maxWidth);
                   return Text::plain(c.maxWidth > 300 ? "wide" : "narrow");
                 }}),
         })});
  };
  tester.pumpWidget(tree(400));
  EXPECT_TRUE(tester.any(find::text("wide")));
  tester.pumpWidget(tree(200));
  EXPECT_TRUE(tester.any(find::text("narrow")));
  EXPECT_EQ(widths, (std::vector<double>{400, 200}));
}

}  // namespace
}  // namespace ui
