#include <gtest/gtest.h>

#include "tests/ui/rendering/test_boxes.h"
#include "ui/rendering/box_constraints.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_flex.h"
#include "ui/rendering/render_stack.h"
#include "ui/rendering/shifted_box.h"

namespace ui {
namespace {

using testing_boxes::Arena;
using testing_boxes::FixedBox;

TEST(BoxConstraintsTest, Operations) {
  BoxConstraints c{10, 100, 20, 200};
  EXPECT_EQ(c.deflate(EdgeInsets::all(15)), (BoxConstraints{0, 70, 0, 170}));
  EXPECT_EQ(c.loosen(), (BoxConstraints{0, 100, 0, 200}));
  EXPECT_EQ(c.enforce({50, 60, 0, 10}), (BoxConstraints{50, 60, 10, 10}));
  EXPECT_EQ(c.tighten(500, std::nullopt), (BoxConstraints{100, 100, 20, 200}));
  EXPECT_EQ(c.constrain({5, 500}), (Size{10, 200}));
  EXPECT_TRUE(BoxConstraints::tight({3, 4}).isTight());
  EXPECT_FALSE(BoxConstraints::expand().hasBoundedWidth());
  EXPECT_TRUE(BoxConstraints::expand(10, 10).isTight());
  EXPECT_EQ(BoxConstraints::tightFor(5), (BoxConstraints{5, 5, 0, kInfinity}));
  EXPECT_EQ(BoxConstraints::tightForFinite(kInfinity, 7), (BoxConstraints{0, kInfinity, 7, 7}));
  EXPECT_EQ(
      (BoxConstraints{0, 100, 0, 100}.constrainSizeAndAttemptToPreserveAspectRatio({400, 200})),
      (Size{100, 50}));
}

// Row and Column cases: children's main sizes (0 = flexible with the given flex), the
// alignment, and the expected child offsets along the main axis and the flex's main size.
struct FlexCase {
  const char* name;
  MainAxisAlignment main;
  MainAxisSize mainSize;
  std::vector<double> sizes;  // inflexible main sizes; negative -n means flex n
  std::vector<double> expectedPositions;
  std::vector<double> expectedSizes;
  double expectedMain;
};

class FlexTableTest : public ::testing::TestWithParam<FlexCase> {};

TEST_P(FlexTableTest, PlacesChildrenAlongTheMainAxis) {
  const FlexCase& c = GetParam();
  for (Axis axis : {Axis::horizontal, Axis::vertical}) {
    SCOPED_TRACE(axis == Axis::horizontal ? "row" : "column");
    Arena arena;
    auto* flex = arena.make<RenderFlex>(axis, c.main, c.mainSize);
    for (double s : c.sizes) {
      auto* child = arena.make<FixedBox>(axis == Axis::horizontal ? Size{s < 0 ? 0 : s, 10}
                                                                  : Size{10, s < 0 ? 0 : s});
      flex->add(child);
      if (s < 0) RenderFlex::setFlex(child, int(-s));
    }
    flex->layout(BoxConstraints::loose({300, 300}));
    auto main = [axis](Offset o) { return axis == Axis::horizontal ? o.dx : o.dy; };
    auto mainSize = [axis](Size s) { return axis == Axis::horizontal ? s.width : s.height; };
    EXPECT_EQ(mainSize(flex->size()), c.expectedMain);
    int i = 0;
    for (RenderBox* child = flex->firstChild(); child; child = flex->childAfter(child), ++i) {
      SCOPED_TRACE(i);
      EXPECT_DOUBLE_EQ(main(child->localToGlobal({})), c.expectedPositions[i]);
      EXPECT_DOUBLE_EQ(mainSize(child->size()), c.expectedSizes[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlexTableTest,
                         ::testing::Values(FlexCase{"start",
                                                    MainAxisAlignment::start,
                                                    MainAxisSize::max,
                                                    {50, 100},
                                                    {0, 50},
                                                    {50, 100},
                                                    300},
                                           FlexCase{"end",
                                                    MainAxisAlignment::end,
                                                    MainAxisSize::max,
                                                    {50, 100},
                                                    {150, 200},
                                                    {50, 100},
                                                    300},
                                           FlexCase{"center",
                                                    MainAxisAlignment::center,
                                                    MainAxisSize::max,
                                                    {50, 100},
                                                    {75, 125},
                                                    {50, 100},
                                                    300},
                                           FlexCase{"spaceBetween",
                                                    MainAxisAlignment::spaceBetween,
                                                    MainAxisSize::max,
                                                    {50, 50, 50},
                                                    {0, 125, 250},
                                                    {50, 50, 50},
                                                    300},
                                           FlexCase{"spaceAround",
                                                    MainAxisAlignment::spaceAround,
                                                    MainAxisSize::max,
                                                    {50, 50, 50},
                                                    {25, 125, 225},
                                                    {50, 50, 50},
                                                    300},
                                           FlexCase{"spaceEvenly",
                                                    MainAxisAlignment::spaceEvenly,
                                                    MainAxisSize::max,
                                                    {60, 60, 60},
                                                    {30, 120, 210},
                                                    {60, 60, 60},
                                                    300},
                                           FlexCase{"spaceBetweenOne",
                                                    MainAxisAlignment::spaceBetween,
                                                    MainAxisSize::max,
                                                    {50},
                                                    {0},
                                                    {50},
                                                    300},
                                           FlexCase{"minSize",
                                                    MainAxisAlignment::center,
                                                    MainAxisSize::min,
                                                    {50, 100},
                                                    {0, 50},
                                                    {50, 100},
                                                    150},
                                           FlexCase{"expandedShares",
                                                    MainAxisAlignment::start,
                                                    MainAxisSize::max,
                                                    {100, -1, -3},
                                                    {0, 100, 150},
                                                    {100, 50, 150},
                                                    300},
                                           FlexCase{"expandedWithSpaceBetween",
                                                    MainAxisAlignment::spaceBetween,
                                                    MainAxisSize::max,
                                                    {-1, 100},
                                                    {0, 200},
                                                    {200, 100},
                                                    300},
                                           FlexCase{"overflow",
                                                    MainAxisAlignment::start,
                                                    MainAxisSize::max,
                                                    {200, 200},
                                                    {0, 200},
                                                    {200, 200},
                                                    300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderFlexTest, FlexibleLooseFitTakesOnlyWhatItNeeds) {
  Arena arena;
  auto* row = arena.make<RenderFlex>(Axis::horizontal);
  auto* loose = arena.make<FixedBox>(Size{40, 10});
  auto* tight = arena.make<FixedBox>(Size{40, 10});
  row->add(loose);
  row->add(tight);
  RenderFlex::setFlex(loose, 1, FlexFit::loose);
  RenderFlex::setFlex(tight, 1, FlexFit::tight);
  row->layout(BoxConstraints::tight({200, 50}));
  EXPECT_EQ(loose->size().width, 40);
  EXPECT_EQ(tight->size().width, 100);
  EXPECT_EQ(tight->localToGlobal({}).dx, 40);
}

TEST(RenderFlexTest, CrossAxisAlignmentTable) {
  struct Case {
    CrossAxisAlignment cross;
    double expectedY;
    double expectedHeight;
  };
  for (Case c :
       {Case{CrossAxisAlignment::start, 0, 20}, Case{CrossAxisAlignment::end, 80, 20},
        Case{CrossAxisAlignment::center, 40, 20}, Case{CrossAxisAlignment::stretch, 0, 100}}) {
    SCOPED_TRACE(int(c.cross));
    Arena arena;
    auto* row = arena.make<RenderFlex>(Axis::horizontal, MainAxisAlignment::start,
                                       MainAxisSize::max, c.cross);
    auto* child = arena.make<FixedBox>(Size{30, 20});
    row->add(child);
    row->layout(BoxConstraints::tight({100, 100}));
    EXPECT_EQ(child->localToGlobal({}).dy, c.expectedY);
    EXPECT_EQ(child->size().height, c.expectedHeight);
  }
}

TEST(RenderFlexTest, RightToLeftRowStartsAtTheRight) {
  Arena arena;
  auto* row = arena.make<RenderFlex>(Axis::horizontal, MainAxisAlignment::start, MainAxisSize::max,
                                     CrossAxisAlignment::center, TextDirection::rtl);
  auto* a = arena.make<FixedBox>(Size{30, 10});
  auto* b = arena.make<FixedBox>(Size{20, 10});
  row->addAll({a, b});
  row->layout(BoxConstraints::tight({100, 10}));
  EXPECT_EQ(a->localToGlobal({}).dx, 70);
  EXPECT_EQ(b->localToGlobal({}).dx, 50);
}

TEST(RenderFlexTest, ColumnShrinkWrapsItsWidestChildUnderLooseConstraints) {
  Arena arena;
  auto* column =
      arena.make<RenderFlex>(Axis::vertical, MainAxisAlignment::start, MainAxisSize::min);
  column->addAll({arena.make<FixedBox>(Size{30, 10}), arena.make<FixedBox>(Size{80, 15})});
  column->layout(BoxConstraints::loose({200, 200}));
  EXPECT_EQ(column->size(), (Size{80, 25}));
  EXPECT_EQ(column->getMaxIntrinsicWidth(kInfinity), 80);
  EXPECT_EQ(column->getMaxIntrinsicHeight(kInfinity), 25);
}

TEST(RenderStackTest, NonPositionedSizeTheStackAndPositionedFollowTheirEdges) {
  Arena arena;
  auto* stack = arena.make<RenderStack>(Alignment::center());
  auto* big = arena.make<FixedBox>(Size{100, 80});
  auto* small = arena.make<FixedBox>(Size{20, 20});
  auto* pinned = arena.make<FixedBox>(Size{10, 10});
  auto* stretched = arena.make<FixedBox>(Size{10, 10});
  stack->addAll({big, small, pinned, stretched});
  RenderStack::setPosition(pinned, {.right = 5, .bottom = 5});
  RenderStack::setPosition(stretched, {.left = 10, .top = 0, .right = 10, .height = 30});
  stack->layout(BoxConstraints::loose({300, 300}));
  EXPECT_EQ(stack->size(), (Size{100, 80}));
  EXPECT_EQ(small->localToGlobal({}), (Offset{40, 30}));
  EXPECT_EQ(pinned->localToGlobal({}), (Offset{85, 65}));
  EXPECT_EQ(stretched->localToGlobal({}), (Offset{10, 0}));
  EXPECT_EQ(stretched->size(), (Size{80, 30}));

  // Expand makes non-positioned children as big as the constraints allow.
  stack->setFit(StackFit::expand);
  stack->layout(BoxConstraints::loose({300, 200}));
  EXPECT_EQ(stack->size(), (Size{300, 200}));
  EXPECT_EQ(small->size(), (Size{300, 200}));
}

TEST(RenderStackTest, OnlyPositionedChildrenTakeTheBiggestSize) {
  Arena arena;
  auto* stack = arena.make<RenderStack>();
  auto* child = arena.make<FixedBox>(Size{10, 10});
  stack->add(child);
  RenderStack::setPosition(child, {.left = 1});
  stack->layout(BoxConstraints::loose({50, 60}));
  EXPECT_EQ(stack->size(), (Size{50, 60}));
}

TEST(ShiftedBoxTest, PaddingAlignAndFactors) {
  Arena arena;
  auto* leaf = arena.make<FixedBox>(Size{20, 10});
  auto* padding = arena.make<RenderPadding>(EdgeInsets::fromLTRB(1, 2, 3, 4), leaf);
  padding->layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(padding->size(), (Size{24, 16}));
  EXPECT_EQ(leaf->localToGlobal({}), (Offset{1, 2}));
  // Tight constraints shrink the child by the padding.
  padding->layout(BoxConstraints::tight({50, 50}));
  EXPECT_EQ(leaf->size(), (Size{46, 44}));

  auto* leaf2 = arena.make<FixedBox>(Size{20, 10});
  auto* center =
      arena.make<RenderPositionedBox>(Alignment::bottomRight(), std::nullopt, std::nullopt, leaf2);
  center->layout(BoxConstraints::loose({100, 50}));
  EXPECT_EQ(center->size(), (Size{100, 50}));
  EXPECT_EQ(leaf2->localToGlobal({}), (Offset{80, 40}));
  // Unbounded constraints: Center shrink-wraps.
  center->layout(BoxConstraints{});
  EXPECT_EQ(center->size(), (Size{20, 10}));
  center->setWidthFactor(2);
  center->setHeightFactor(3);
  center->layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(center->size(), (Size{40, 30}));

  auto* leaf3 = arena.make<FixedBox>(Size{1, 1});
  auto* fraction =
      arena.make<RenderFractionallySizedBox>(0.5, std::nullopt, Alignment::center(), leaf3);
  fraction->layout(BoxConstraints::tight({200, 100}));
  EXPECT_EQ(leaf3->size(), (Size{100, 100}));
  EXPECT_EQ(leaf3->localToGlobal({}), (Offset{50, 0}));
}

TEST(ProxyBoxTest, ConstrainedLimitedAspectRatioAndIntrinsicWidth) {
  Arena arena;
  auto* leaf = arena.make<FixedBox>(Size{500, 500});
  auto* sized = arena.make<RenderConstrainedBox>(BoxConstraints::tightFor(50, 60), leaf);
  sized->layout(BoxConstraints::loose({100, 100}));
  EXPECT_EQ(sized->size(), (Size{50, 60}));
  // The parent's constraints win over the box's own.
  sized->layout(BoxConstraints::tight({80, 80}));
  EXPECT_EQ(sized->size(), (Size{80, 80}));
  EXPECT_EQ(sized->getMinIntrinsicWidth(kInfinity), 50);

  auto* empty = arena.make<RenderConstrainedBox>(BoxConstraints::expand());
  empty->layout(BoxConstraints::loose({30, 40}));
  EXPECT_EQ(empty->size(), (Size{30, 40}));

  auto* limited = arena.make<RenderLimitedBox>(10, 20, arena.make<FixedBox>(Size{500, 500}));
  limited->layout(BoxConstraints{});
  EXPECT_EQ(limited->size(), (Size{10, 20}));

  auto* ratio = arena.make<RenderAspectRatio>(16.0 / 9.0, arena.make<FixedBox>());
  ratio->layout(BoxConstraints::loose({320, 1000}));
  EXPECT_EQ(ratio->size(), (Size{320, 180}));
  ratio->layout(BoxConstraints::loose({1000, 90}));
  EXPECT_EQ(ratio->size(), (Size{160, 90}));

  auto* intrinsic = arena.make<RenderIntrinsicWidth>(arena.make<RenderConstrainedBox>(
      BoxConstraints{0, kInfinity, 0, kInfinity}, arena.make<FixedBox>(Size{70, 10})));
  intrinsic->layout(BoxConstraints::loose({300, 300}));
  EXPECT_EQ(intrinsic->size().width, 70);
}

}  // namespace
}  // namespace ui
