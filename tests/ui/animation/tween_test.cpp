/*
 * Checks value tweens and how they compose with curves and controllers. The tests cover plain
 * interpolation, chaining, sequences split by weight, and a tween driven through a curved
 * controller on the fixture's frames.
 */
#include "ui/animation/tween.h"

#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "ui/animation/animation_controller.h"

namespace ui {
namespace {

TEST(TweenTest, InterpolatesBetweenBeginAndEnd) {
  // 10 + 0.25 · (20 - 10) = 12.5.
  EXPECT_EQ(Tween<double>(10, 20).transform(0.25), 12.5);
  EXPECT_EQ(ColorTween(Color(0xFF000000), Color(0xFFFF0000)).transform(0.5), Color(0xFF800000));
  EXPECT_EQ(SizeTween(Size{0, 0}, Size{100, 50}).transform(0.5), (Size{50, 25}));
  EXPECT_EQ(EdgeInsetsTween(EdgeInsets::all(0), EdgeInsets::all(16)).transform(0.25),
            EdgeInsets::all(4));
  // 0.26 · 10 = 2.6 comes out as 3, so the result is rounded, not truncated.
  EXPECT_EQ(IntTween(0, 10).transform(0.26), 3);
  EXPECT_EQ(ConstantTween<double>(7).transform(0.5), 7);
  // Overshooting curves take a tween past its end.
  EXPECT_EQ(Tween<double>(0, 10).transform(1.5), 15);
}

TEST(TweenTest, ChainAppliesTheInnerAnimatableFirst) {
  // The curve maps t first and the outer tween maps the result, so the value is 100 · easeIn(0.5).
  auto chained = Tween<double>(0, 100).chain(std::make_shared<CurveTween>(Curves::easeIn));
  EXPECT_DOUBLE_EQ(chained->transform(0.5), 100 * Curves::easeIn->transform(0.5));
}

TEST(TweenTest, SequenceSplitsTimeByWeight) {
  // The weights 1, 2 and 1 add up to 4, which splits time into [0, 0.25], [0.25, 0.75] and [0.75,
  // 1]. 0.125 is halfway up the first part, 0.5 falls in the constant part, and 0.875 is halfway
  // down the last part.
  TweenSequence<double> sequence({
      {std::make_shared<Tween<double>>(0, 1), 1},
      {std::make_shared<ConstantTween<double>>(1), 2},
      {std::make_shared<Tween<double>>(1, 0), 1},
  });
  EXPECT_DOUBLE_EQ(sequence.transform(0.125), 0.5);
  EXPECT_DOUBLE_EQ(sequence.transform(0.5), 1.0);
  EXPECT_DOUBLE_EQ(sequence.transform(0.875), 0.5);
  EXPECT_DOUBLE_EQ(sequence.transform(1.0), 0.0);
}

class TweenAnimationTest : public AnimationFixture {};

TEST_F(TweenAnimationTest, AnimatedTweenFollowsItsParent) {
  // The run starts at 0, so the frame at 60 has elapsed 50 of 100 ms. The linear curve passes that
  // on unchanged, which gives an x of 50.
  auto controller = AnimationController::make({.vsync = &frames, .duration = milliseconds(100)});
  AnimationPtr<Offset> offset =
      OffsetTween(Offset{0, 0}, Offset{100, 0})
          .animate(CurvedAnimation::make({.parent = controller, .curve = Curves::linear}));
  int notified = 0;
  Subscription s = offset->addListener([&] { ++notified; });
  controller->forward();
  advanceTo(60);
  EXPECT_EQ(offset->value(), (Offset{50, 0}));
  EXPECT_EQ(offset->status(), AnimationStatus::forward);
  // Frames at 10, 20, 30, 40, 50 and 60 each notify once through the curved animation and the
  // tween.
  EXPECT_EQ(notified, 6);
}

}  // namespace
}  // namespace ui
