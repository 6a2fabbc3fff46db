#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "tests/ui/rendering/test_boxes.h"
#include "ui/gestures/pointer_event.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_paragraph.h"
#include "ui/rendering/render_stack.h"
#include "ui/rendering/render_view.h"

namespace ui {
namespace {

using testing_boxes::Arena;
using testing_boxes::FixedBox;

// A 200×200 view over a stack with a back and a front box of the same size.
struct StackScene {
  Arena arena;
  PipelineOwner owner;
  RenderView view{Size{200, 200}};
  RenderStack* stack = arena.make<RenderStack>();
  FixedBox* back = arena.make<FixedBox>(Size{100, 100});
  FixedBox* front = arena.make<FixedBox>(Size{100, 100});
  StackScene() {
    owner.setRootNode(&view);
    stack->add(back);
    stack->add(front);
    view.setChild(arena.make<RenderPositionedBoxHelper>(stack));
    view.prepareFrame();
  }
  RenderObject* hitAt(Offset p) {
    HitTestResult result;
    view.hitTest(result, p);
    return result.path().empty() ? nullptr : static_cast<RenderObject*>(result.path()[0].target());
  }
  // Puts the stack at the top-left with loose constraints.
  struct RenderPositionedBoxHelper : RenderProxyBox {
    explicit RenderPositionedBoxHelper(RenderBox* c) : RenderProxyBox(c) {}
    void performLayout() override {
      child()->layout(constraints().loosen(), true);
      setSize(constraints().biggest());
    }
  };
};

TEST(HitTestTest, TheTopmostChildOfAStackTakesTheHit) {
  StackScene s;
  EXPECT_EQ(s.hitAt({50, 50}), s.front);
  EXPECT_EQ(s.hitAt({150, 150}), &s.view) << "outside the boxes only the view itself";
}

TEST(HitTestTest, IgnorePointerLetsHitsThroughAndAbsorbPointerStopsThem) {
  {
    StackScene s;
    auto* ignore = s.arena.make<RenderIgnorePointer>(true);
    s.stack->remove(s.front);
    ignore->setChild(s.front);
    s.stack->add(ignore);
    s.view.prepareFrame();
    EXPECT_EQ(s.hitAt({50, 50}), s.back);
  }
  {
    StackScene s;
    auto* absorb = s.arena.make<RenderAbsorbPointer>(true);
    s.stack->remove(s.front);
    absorb->setChild(s.front);
    s.stack->add(absorb);
    s.view.prepareFrame();
    HitTestResult result;
    s.view.hitTest(result, {50, 50});
    for (const HitTestEntry& e : result.path()) {
      EXPECT_NE(e.target(), s.front);
      EXPECT_NE(e.target(), s.back) << "nothing behind an absorbing box is hit";
    }
  }
}

TEST(HitTestTest, TransformsMapPositionsIntoTheChild) {
  Arena arena;
  auto* leaf = arena.make<FixedBox>(Size{40, 40});
  // Scaled by 2 about the box's centre: the 40×40 box shows as 80×80 around (20, 20).
  auto* transform = arena.make<RenderTransform>(Matrix::scaling(2, 2), std::nullopt,
                                                Alignment::center(), true, leaf);
  transform->layout(BoxConstraints::loose({100, 100}));
  HitTestResult result;
  EXPECT_TRUE(transform->hitTest(result, {55, 55}));
  ASSERT_FALSE(result.path().empty());
  EXPECT_EQ(result.path()[0].target(), leaf);
  EXPECT_EQ(result.path()[0].transform().transformPoint({55, 55}), (Offset{37.5, 37.5}));
  HitTestResult miss;
  EXPECT_FALSE(transform->hitTest(miss, {65, 65}));
  EXPECT_EQ(leaf->localToGlobal({0, 0}), (Offset{-20, -20}));

  // A rotation by a quarter turn about the centre.
  transform->setTransform(Matrix::rotation(std::numbers::pi / 2));
  HitTestResult rotated;
  EXPECT_TRUE(transform->hitTest(rotated, {35, 5}));
  Offset local = rotated.path()[0].transform().transformPoint({35, 5});
  EXPECT_NEAR(local.dx, 5, 1e-9);
  EXPECT_NEAR(local.dy, 5, 1e-9);
}

TEST(HitTestTest, RoundedClipMissesItsCorners) {
  Arena arena;
  auto* leaf = arena.make<FixedBox>(Size{100, 100});
  auto* clip = arena.make<RenderClipRRect>(BorderRadius::circular(30), Clip::antiAlias, leaf);
  clip->layout(BoxConstraints::tight({100, 100}));
  HitTestResult corner;
  EXPECT_FALSE(clip->hitTest(corner, {2, 2}));
  HitTestResult inside;
  EXPECT_TRUE(clip->hitTest(inside, {50, 2}));
}

TEST(HitTestTest, PointerListenerGetsTheEventsOfItsHits) {
  Arena arena;
  auto* listener = arena.make<RenderPointerListener>(HitTestBehavior::opaque);
  listener->layout(BoxConstraints::tight({50, 50}));
  std::vector<PointerEventType> seen;
  listener->onPointerDown = [&](const PointerEvent& e) { seen.push_back(e.type); };
  listener->onPointerUp = [&](const PointerEvent& e) { seen.push_back(e.type); };
  HitTestResult result;
  ASSERT_TRUE(listener->hitTest(result, {10, 10}));
  ASSERT_EQ(result.path().size(), 1u);
  const HitTestEntry& entry = result.path()[0];
  for (const PointerEvent& e : {PointerEvent::down(1, {10, 10}), PointerEvent::up(1, {10, 10})}) {
    entry.target()->handleEvent(e, entry);
  }
  EXPECT_EQ(seen, (std::vector{PointerEventType::down, PointerEventType::up}));

  // Translucent: takes the hit without hiding what is behind; deferToChild: only through a child.
  auto* translucent = arena.make<RenderPointerListener>(HitTestBehavior::translucent);
  translucent->layout(BoxConstraints::tight({50, 50}));
  HitTestResult t;
  EXPECT_FALSE(translucent->hitTest(t, {10, 10}));
  EXPECT_EQ(t.path().size(), 1u);
  auto* deferring = arena.make<RenderPointerListener>(HitTestBehavior::deferToChild);
  deferring->layout(BoxConstraints::tight({50, 50}));
  HitTestResult d;
  EXPECT_FALSE(deferring->hitTest(d, {10, 10}));
  EXPECT_TRUE(d.path().empty());
}

TEST(RenderParagraphTest, WrapsCutsAndEllipsizesWithinItsConstraints) {
  TextSpan text{.text = "Shoulder mobility with a short video for each of the exercises",
                .style = TextStyle{.fontSize = 14, .fontFamily = "Montserrat"}};
  RenderParagraph one(TextSpan{.text = "Hi", .style = text.style});
  one.layout(BoxConstraints::loose({120, 500}));
  double lineHeight = one.size().height;

  RenderParagraph wrapped(text);
  wrapped.layout(BoxConstraints::loose({120, 500}));
  EXPECT_EQ(wrapped.size().width, 120);
  EXPECT_GT(wrapped.size().height, lineHeight * 2.5);
  EXPECT_FALSE(wrapped.didOverflow());

  RenderParagraph twoLines(text, TextAlign::start, TextDirection::ltr, true, TextOverflow::ellipsis,
                           1.0, 2);
  twoLines.layout(BoxConstraints::loose({120, 500}));
  EXPECT_NEAR(twoLines.size().height, lineHeight * 2, 1.5);
  EXPECT_TRUE(twoLines.didOverflow());

  RenderParagraph noWrap(text, TextAlign::start, TextDirection::ltr, false);
  noWrap.layout(BoxConstraints::loose({120, 500}));
  EXPECT_EQ(noWrap.size(), (Size{120, lineHeight})) << "one line, cut at the width";
  EXPECT_TRUE(noWrap.didOverflow());

  EXPECT_LT(wrapped.getMinIntrinsicWidth(kInfinity), wrapped.getMaxIntrinsicWidth(kInfinity));
  EXPECT_GT(*wrapped.getDistanceToBaseline(TextBaseline::alphabetic), 5);

  // Changing the text lays out again.
  wrapped.setText(TextSpan{.text = "Short", .style = text.style});
  EXPECT_TRUE(wrapped.needsLayout());
}

}  // namespace
}  // namespace ui
