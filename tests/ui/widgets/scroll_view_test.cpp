/*
 * Tests scrolling lists and slivers with WidgetTester on an 800 by 600 surface: lazy building near
 * the viewport, scrolling without relayout or repaint, drags, overscroll, flings, notifications,
 * nested axes and sliver layout. itemList builds a ListView of 100-pixel rows whose builder can
 * record every index it builds. CountingBox wraps a row's render object to count its layouts and
 * paints by name. Most tests move a list through gestures or a ScrollController, pump or settle,
 * then check offsets and item positions.
 */
#include "ui/widgets/scroll_view.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ui/rendering/proxy_box.h"
#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/notification_listener.h"
#include "ui/widgets/text.h"

namespace ui {
namespace {

using testing::WidgetTester;
namespace find = testing::find;

// A list of 100-pixel rows named "item N", recording which indices were ever built.
WidgetPtr itemList(std::set<int>* built, ScrollControllerPtr controller = nullptr,
                   ScrollPhysicsPtr physics = nullptr, int count = 50) {
  // A null controller or physics is passed on unchanged, leaving the ListView its own defaults.
  return make<ListView>({
      .controller = std::move(controller),
      .physics = std::move(physics),
      .itemBuilder = [built](BuildContext&, int index) -> WidgetPtr {
        // built may be null when a test does not care which rows were built.
        if (built) built->insert(index);
        return make<SizedBox>(
            {.height = 100, .child = Text::plain("item " + std::to_string(index))});
      },
      .itemCount = count,
  });
}

TEST(ScrollViewTest, LazyListBuildsOnlyWhatIsNearTheViewport) {
  WidgetTester tester;  // 600 high: six rows show, the cache extent adds a few more
  std::set<int> built;
  tester.pumpWidget(itemList(&built));
  EXPECT_TRUE(tester.any(find::text("item 0")));
  EXPECT_TRUE(tester.any(find::text("item 5")));
  EXPECT_FALSE(tester.any(find::text("item 20")));
  // Rows 0 to 5 fill the 600 pixels; the cache extent may add a few more, but nothing past index 9
  // is built.
  EXPECT_LE(*built.rbegin(), 9);
  // Row 3 starts at 3 * 100 = 300.
  EXPECT_EQ(tester.getTopLeft(find::text("item 3")).dy, 300);
}

// How often the boxes under Counting widgets were laid out and painted, by name.
struct Counts {
  std::map<std::string, int> layouts;
  std::map<std::string, int> paints;
};

class CountingBox : public RenderProxyBox {
 public:
  CountingBox(Counts* counts, std::string name) : counts_(counts), name_(std::move(name)) {}
  void paint(PaintingContext& context, Offset offset) override {
    // Counts every paint of this box under its name, then paints its child.
    ++counts_->paints[name_];
    RenderProxyBox::paint(context, offset);
  }

 protected:
  void performLayout() override {
    // Counts every layout of this box under its name before laying out its child.
    ++counts_->layouts[name_];
    RenderProxyBox::performLayout();
  }

 private:
  Counts* counts_;
  std::string name_;
};

class Counting : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    Counts* counts = nullptr;
    std::string name;
    WidgetPtr child = {};
  };
  // No key is passed; rows are told apart by their name instead.
  explicit Counting(Args args)
      : SingleChildRenderObjectWidget(nullptr, std::move(args.child)),
        counts_(args.counts),
        name_(std::move(args.name)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<CountingBox>(counts_, name_);
  }

 private:
  Counts* counts_;
  std::string name_;
};

TEST(ScrollViewTest, AScrollMovesTheItemsLayersWithoutLayingOutOrPaintingThem) {
  // Runs once with each row behind a repaint boundary and once painted in the list's own layer.
  for (bool boundaries : {true, false}) {
    SCOPED_TRACE(boundaries ? "items behind repaint boundaries" : "items painted in place");
    WidgetTester tester;
    Counts counts;
    auto controller = ScrollController::make();
    tester.pumpWidget(make<ListView>({
        .controller = controller,
        .itemBuilder = [&counts](BuildContext&, int index) -> WidgetPtr {
          return make<Counting>({
              .counts = &counts,
              .name = std::to_string(index),
              .child = make<SizedBox>(
                  {.height = 100, .child = Text::plain("item " + std::to_string(index))}),
          });
        },
        .itemCount = 50,
        .addRepaintBoundaries = boundaries,
    }));
    // A snapshot taken after the first pump; the later counts are compared with it.
    const Counts before = counts;
    // Three jumps, each followed by one pump, make three frames.
    for (double offset : {37.0, 81.0, 120.0}) {
      controller->jumpTo(offset);
      tester.pump();
    }
    // Item 3 stayed on screen throughout, moved up by 120.
    EXPECT_EQ(tester.getTopLeft(find::text("item 3")).dy, 300 - 120);
    EXPECT_EQ(counts.layouts["3"], before.layouts.at("3")) << "same constraints, no layout";
    // Only behind a boundary can the row's layer move without repainting; otherwise each of the
    // three frames paints it again.
    if (boundaries) {
      EXPECT_EQ(counts.paints["3"], before.paints.at("3")) << "its layer moved, unpainted";
    } else {
      EXPECT_EQ(counts.paints["3"], before.paints.at("3") + 3) << "painted with the list";
    }
  }
}

TEST(ScrollViewTest, DragScrollsTheListAndTheControllerSeesIt) {
  WidgetTester tester;
  auto controller = ScrollController::make();
  int notified = 0;
  // Counts controller notifications; the subscription lives until the test ends.
  Subscription listening = controller->addListener([&] { ++notified; });
  // Clamping physics: the drag moves the list by exactly its distance.
  tester.pumpWidget(itemList(nullptr, controller, ClampingScrollPhysics::make()));
  tester.drag(find::text("item 2"), {0, -250});
  tester.pumpAndSettle();
  // The first move up to the slop is taken by the recogniser before the drag starts.
  double offset = controller->offset();
  // Drag distance 250 minus the slop: above 200 and at most 250.
  EXPECT_GT(offset, 200);
  EXPECT_LE(offset, 250);
  EXPECT_GT(notified, 0);
  // Row 4 starts at 400 and moves up by the offset.
  EXPECT_NEAR(tester.getTopLeft(find::text("item 4")).dy, 400 - offset, 1e-6);
  // Past the start the clamping list stops at 0.
  tester.drag(find::text("item 4"), {0, 1000});
  tester.pumpAndSettle();
  EXPECT_EQ(controller->offset(), 0);

  controller->jumpTo(1000);
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("item 10")));
  // 1000 / 100 puts row 10 exactly at the top.
  EXPECT_EQ(tester.getTopLeft(find::text("item 10")).dy, 0);
  // The end of the content: 50 rows of 100 in a 600-pixel viewport.
  controller->jumpTo(10000);
  tester.pump();
  // 50 * 100 - 600 = 4400 is the largest offset, and the jump to 10000 is clamped to it.
  EXPECT_EQ(controller->offset(), 4400);
}

TEST(ScrollViewTest, NotificationsGoUpFromTheScrollable) {
  WidgetTester tester;
  std::vector<std::string> seen;
  double moved = 0;
  tester.pumpWidget(make<NotificationListener<ScrollNotification>>({
      .onNotification =
          [&](const ScrollNotification& n) {
            if (dynamic_cast<const ScrollStartNotification*>(&n)) seen.push_back("start");
            if (dynamic_cast<const ScrollEndNotification*>(&n)) seen.push_back("end");
            if (auto* u = dynamic_cast<const ScrollUpdateNotification*>(&n))
              moved += u->scrollDelta;
            // Returning true stops the notification from going further up.
            return true;
          },
      .child = itemList(nullptr, nullptr, ClampingScrollPhysics::make()),
  }));
  tester.drag(find::text("item 2"), {0, -120});
  tester.pumpAndSettle();
  // One drag gives one start and one end.
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "end"}));
  EXPECT_DOUBLE_EQ(moved, 100);  // the first 20 pixels decide the drag
}

TEST(ScrollViewTest, BouncingListOverscrollsAndSpringsBack) {
  WidgetTester tester;
  auto controller = ScrollController::make();
  tester.pumpWidget(itemList(nullptr, controller));
  int pointer = tester.nextPointer();
  Offset at = tester.getCenter(find::text("item 1"));
  tester.sendEvent(PointerEvent::down(pointer, at));
  for (int i = 1; i <= 10; ++i)
    tester.sendEvent(PointerEvent::move(pointer, at + Offset{0, 20.0 * i}, {0, 20}));
  tester.pump();
  EXPECT_LT(controller->offset(), 0);  // pulled past the start, against friction
  // Friction means the list moves less than the 200 pulled.
  EXPECT_GT(controller->offset(), -200);
  tester.sendEvent(PointerEvent::up(pointer, at + Offset{0, 200}));
  tester.pumpAndSettle();
  // After release the list springs back to 0.
  EXPECT_NEAR(controller->offset(), 0, 1e-3);
}

TEST(ScrollViewTest, FlingCoastsFurtherThanTheDrag) {
  WidgetTester tester;
  auto controller = ScrollController::make();
  tester.pumpWidget(itemList(nullptr, controller));
  // Drags 200 up and releases with a speed of 2000.
  tester.fling(find::text("item 2"), {0, -200}, 2000);
  double released = controller->offset();
  tester.pumpAndSettle();
  // The list coasts more than 100 past the release point and stays within the 4400 maximum.
  EXPECT_GT(controller->offset(), released + 100);
  EXPECT_LE(controller->offset(), 4400);
}

TEST(ScrollViewTest, HorizontalListAndScrollUntilVisible) {
  WidgetTester tester;
  tester.pumpWidget(make<ListView>({
      .scrollDirection = Axis::horizontal,
      .itemBuilder = [](BuildContext&, int index) -> WidgetPtr {
        return make<SizedBox>(
            {.width = 150, .child = Text::plain("cell " + std::to_string(index))});
      },
      .itemCount = 40,
  }));
  // Cells are 150 wide, so cell 2 starts at 2 * 150 = 300.
  EXPECT_EQ(tester.getTopLeft(find::text("cell 2")).dx, 300);
  // Scrolls the Scrollable by -300 per step until cell 30, which starts at 30 * 150 = 4500, is
  // found.
  tester.scrollUntilVisible(find::text("cell 30"), -300, find::byType<Scrollable>());
  EXPECT_TRUE(tester.any(find::text("cell 30")));
}

TEST(ScrollViewTest, NestedListsEachTakeTheirOwnAxis) {
  WidgetTester tester;
  auto outer = ScrollController::make();
  auto inner = ScrollController::make();
  // The outer content is 200 + 2000 = 2200 high, more than 600, so the outer list can scroll too.
  tester.pumpWidget(make<ListView>({
      .controller = outer,
      .physics = ClampingScrollPhysics::make(),
      .children = {make<SizedBox>({.height = 200,
                                   .child = make<ListView>({
                                       .scrollDirection = Axis::horizontal,
                                       .controller = inner,
                                       .physics = ClampingScrollPhysics::make(),
                                       .itemBuilder = [](BuildContext&, int i) -> WidgetPtr {
                                         return make<SizedBox>(
                                             {.width = 150,
                                              .child = Text::plain("cell " + std::to_string(i))});
                                       },
                                       .itemCount = 20,
                                   })}),
                   make<SizedBox>({.height = 2000})},
  }));
  // A horizontal drag on a cell goes to the inner horizontal list, and the outer vertical list
  // stays at 0.
  tester.drag(find::text("cell 1"), {-200, 0});
  tester.pumpAndSettle();
  EXPECT_GT(inner->offset(), 100);
  EXPECT_EQ(outer->offset(), 0);
  // A vertical drag on the same cell goes to the outer list.
  tester.drag(find::text("cell 1"), {0, -200});
  tester.pumpAndSettle();
  EXPECT_GT(outer->offset(), 100);
}

TEST(ScrollViewTest, SliversStackInACustomScrollView) {
  WidgetTester tester;
  // SliverPadding insets the grid by 10 on every side, leaving 780 of the 800 width for two
  // columns 20 apart, each tile twice as wide as high.
  tester.pumpWidget(make<CustomScrollView>(
      {.slivers = {
           make<SliverToBoxAdapter>(
               {.child = make<SizedBox>({.key = valueKey("top"), .height = 120})}),
           make<SliverPadding>({.padding = EdgeInsets::all(10),
                                .sliver = make<SliverGrid>({
                                    .delegate = SliverChildBuilderDelegate::make(
                                        [](BuildContext&, int i) -> WidgetPtr {
                                          return make<SizedBox>({.key = valueKey(i)});
                                        },
                                        4),
                                    .gridDelegate = {.crossAxisCount = 2,
                                                     .mainAxisSpacing = 10,
                                                     .crossAxisSpacing = 20,
                                                     .childAspectRatio = 2},
                                })}),
           make<SliverFillRemaining>({.child = make<SizedBox>({.key = valueKey("rest")})}),
       }}));
  // The box adapter spans the full 800 width with its child's 120 height.
  EXPECT_EQ(tester.getRect(find::byKey(valueKey("top"))), Rect::fromLTWH(0, 0, 800, 120));
  // Tiles: (780 - 20) / 2 = 380 wide, 190 high.
  EXPECT_EQ(tester.getRect(find::byKey(valueKey(3))), Rect::fromLTWH(410, 330, 380, 190));
  // 120 + 10 + 190 + 10 + 190 + 10 = 530; the rest of the 600 is left.
  EXPECT_EQ(tester.getRect(find::byKey(valueKey("rest"))), Rect::fromLTWH(0, 530, 800, 70));
}

}  // namespace
}  // namespace ui
