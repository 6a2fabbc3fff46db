/*
 * Drives AnimationController on AnimationFixture's fake 10 ms frames. A run started between frames
 * first ticks at the next frame with elapsed 0. The tests check values, statuses and frame counts
 * for forward, reverse, repeat, animateTo and fling, along with dispose, futures and listeners
 * that drop the last owner. The last tests check that CurvedAnimation and ReverseAnimation follow
 * their parent controller.
 */
#include "ui/animation/animation_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation_fixture.h"
#include "ui/animation/animation.h"

namespace ui {
namespace {

using Status = AnimationStatus;

class AnimationControllerTest : public AnimationFixture {
 protected:
  // Every controller made here reports its status changes into statuses. The subscription is
  // stored in a member, so it lasts as long as the fixture.
  std::shared_ptr<AnimationController> controller(int ms, std::optional<int> reverseMs = {}) {
    auto c = AnimationController::make(
        {.vsync = &frames,
         .duration = milliseconds(ms),
         .reverseDuration = reverseMs ? std::optional(milliseconds(*reverseMs)) : std::nullopt});
    statusSubscription = c->addStatusListener([this](Status s) { statuses.push_back(s); });
    return c;
  }

  std::vector<Status> statuses;
  Subscription statusSubscription;
};

// Started at 0, the run ticks at 10 (elapsed 0), 60 (50 of 100, so 0.5) and 110 (100, so 1.0 but
// still forward). It reports completed only at the next frame, 120. That is 12 frames from 10 to
// 120, with one listener call for each.
TEST_F(AnimationControllerTest, ForwardRunsOverTheDurationAndCompletesAfterIt) {
  auto c = controller(100);
  std::vector<double> values;
  Subscription s = c->addListener([&] { values.push_back(c->value()); });
  c->forward();
  EXPECT_EQ(c->status(), Status::forward);

  advanceTo(10);  // first frame: elapsed 0
  EXPECT_EQ(c->value(), 0.0);
  advanceTo(60);
  EXPECT_DOUBLE_EQ(c->value(), 0.5);
  advanceTo(110);  // exactly the duration: at the end, still running
  EXPECT_EQ(c->value(), 1.0);
  EXPECT_EQ(c->status(), Status::forward);
  advanceTo(120);
  EXPECT_EQ(c->status(), Status::completed);
  EXPECT_FALSE(c->isAnimating());
  EXPECT_EQ(values.size(), 12u) << "one value per frame";
  EXPECT_EQ(statuses, (std::vector<Status>{Status::forward, Status::completed}));

  advanceTo(200);
  EXPECT_EQ(frames.frameCount(), 12) << "no frames once the run is over";
}

// reverse is called at value 0.5 with a reverse duration of 200 ms, so 100 ms remain. The frame at
// 70 is elapsed 0 and shows 0.5. At 120 the value is 0.5 - 50/200 = 0.25, at 170 it reaches 0, and
// dismissed is reported at 180.
TEST_F(AnimationControllerTest, ReverseMidwayTakesTheRemainingShareOfReverseDuration) {
  auto c = controller(100, 200);
  c->forward();
  advanceTo(60);
  ASSERT_DOUBLE_EQ(c->value(), 0.5);
  c->reverse();  // half of 200 ms left to run
  EXPECT_EQ(c->status(), Status::reverse);
  advanceTo(70);
  EXPECT_DOUBLE_EQ(c->value(), 0.5);
  advanceTo(120);
  EXPECT_DOUBLE_EQ(c->value(), 0.25);
  advanceTo(170);
  EXPECT_EQ(c->value(), 0.0);
  advanceTo(180);
  EXPECT_EQ(statuses, (std::vector<Status>{Status::forward, Status::reverse, Status::dismissed}));
}

// Each leg takes 100 ms. At the frame at 240, elapsed is 230: one full round trip of 200 plus 30
// up gives 0.3, going forward. stop freezes that value and adds no status.
TEST_F(AnimationControllerTest, RepeatWithReverseGoesBackAndForthUntilStopped) {
  auto c = controller(100);
  c->repeat(std::nullopt, std::nullopt, /*reverse=*/true);
  advanceTo(60);
  EXPECT_DOUBLE_EQ(c->value(), 0.5);
  advanceTo(135);  // the frame at 130: 120 ms into the run, 20 ms back from the top
  EXPECT_NEAR(c->value(), 0.8, 1e-9);
  EXPECT_EQ(c->status(), Status::reverse);
  advanceTo(240);
  EXPECT_NEAR(c->value(), 0.3, 1e-9);
  EXPECT_EQ(c->status(), Status::forward);
  c->stop();
  const int framesAtStop = frames.frameCount();
  advanceTo(400);
  EXPECT_EQ(frames.frameCount(), framesAtStop);
  EXPECT_NEAR(c->value(), 0.3, 1e-9);
  EXPECT_EQ(statuses, (std::vector<Status>{Status::forward, Status::reverse, Status::forward}));
}

// Without reverse, elapsed wraps modulo the duration: 150 ms becomes 50 ms, which is 0.5 and still
// forward.
TEST_F(AnimationControllerTest, RepeatWithoutReverseWrapsAround) {
  auto c = controller(100);
  c->repeat();
  advanceTo(160);  // elapsed 150 ms
  EXPECT_DOUBLE_EQ(c->value(), 0.5);
  EXPECT_EQ(c->status(), Status::forward);
}

// Frames run at 10, 20 and 30 before dispose. After that no callback is pending, so the frame
// count stays 3 and the value stays frozen.
TEST_F(AnimationControllerTest, DisposeStopsTicking) {
  auto c = controller(100);
  c->forward();
  advanceTo(30);
  const double value = c->value();
  c->dispose();
  EXPECT_EQ(frames.pendingCallbackCount(), 0u);
  advanceTo(200);
  EXPECT_EQ(c->value(), value);
  EXPECT_EQ(frames.frameCount(), 3);
}

// The listener drops the test's only owning pointer while the controller is reporting completed.
// The controller must finish that notification without a live owner, and the weak pointer expires
// afterwards.
TEST_F(AnimationControllerTest, StatusListenerMayReleaseTheLastOwner) {
  auto c = controller(20);
  std::weak_ptr<AnimationController> weak = c;
  Subscription s = c->addStatusListener([&](Status status) {
    if (status == Status::completed) c.reset();
  });
  c->forward();
  advanceTo(100);
  EXPECT_TRUE(weak.expired());
}

TEST_F(AnimationControllerTest, FutureCompletesAtTheEndButNotWhenStopped) {
  auto c = controller(50);
  bool finished = false;
  // The 50 ms run reaches its end at the frame at 60 and completes at 70, so the future has
  // finished by the check.
  c->forward().onComplete([&](const Future<void>&) { finished = true; });
  advanceTo(70);
  EXPECT_TRUE(finished);

  bool stopped = false;
  // This reverse run starts after 70 and is stopped at 90, before it ends. Its future never
  // completes.
  c->reverse().onComplete([&](const Future<void>&) { stopped = true; });
  advanceTo(90);
  c->stop();
  advanceTo(300);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(c->status(), Status::reverse) << "a stopped run keeps its direction";
}

// 2.0 is clamped to the upper bound 1.0, which reports completed. forward from there completes at
// once with no frame and no new status. The listener runs only for the two jumps, setValue and
// reset.
TEST_F(AnimationControllerTest, ValueJumpsAreClampedAndReported) {
  auto c = controller(100);
  int notified = 0;
  Subscription s = c->addListener([&] { ++notified; });
  c->setValue(2.0);
  EXPECT_EQ(c->value(), 1.0);
  EXPECT_EQ(c->status(), Status::completed);
  c->forward();  // already there: completes at once, no frames
  EXPECT_EQ(c->status(), Status::completed);
  EXPECT_FALSE(frames.hasScheduledFrame());
  c->reset();
  EXPECT_EQ(c->status(), Status::dismissed);
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(statuses, (std::vector<Status>{Status::completed, Status::dismissed}));
}

// The target is reached over the given 100 ms, not the controller's 1000 ms. At the frame at 60,
// elapsed 50 gives t = 0.5, so the value is 0 + 0.5 · easeIn(0.5).
TEST_F(AnimationControllerTest, AnimateToUsesTheGivenDurationAndCurve) {
  auto c = controller(1000);
  c->animateTo(0.5, milliseconds(100), Curves::easeIn);
  advanceTo(60);
  EXPECT_NEAR(c->value(), 0.5 * Curves::easeIn->transform(0.5), 1e-12);
  advanceTo(120);
  EXPECT_EQ(c->value(), 0.5);
  EXPECT_EQ(c->status(), Status::completed) << "a forward run that ends reports completed";
  EXPECT_FALSE(c->isAnimating());
}

// forward is called from inside the frame at 10, and that frame's time becomes the run's start. At
// 20 the elapsed time is 10 ms, so the value is 0.1; the run does not wait for the next frame.
TEST_F(AnimationControllerTest, StartedDuringAFrameCountsFromThatFrame) {
  auto c = controller(100);
  auto id = frames.scheduleFrameCallback([&](TimePoint) { c->forward(); });
  (void)id;
  advanceTo(10);  // started within the frame at 10
  advanceTo(20);
  EXPECT_DOUBLE_EQ(c->value(), 0.1);
}

// The fling moves towards the upper bound and settles exactly on 1.0 with completed, well within
// 2000 ms.
TEST_F(AnimationControllerTest, FlingSettlesAtTheBound) {
  auto c = controller(100);
  c->fling(2.0);
  advanceTo(2000);
  EXPECT_EQ(c->value(), 1.0);
  EXPECT_EQ(c->status(), Status::completed);
}

// The curve is chosen when a run starts from rest, not when it turns round. The reverse run
// started at 200 from 1.0 shows 1 - 50/100 = 0.5 at 260, so the reverse curve gives easeOut(0.5).
TEST_F(AnimationControllerTest, CurvedAnimationKeepsItsCurveWhenTheRunTurnsRound) {
  auto c = controller(100);
  auto curved = CurvedAnimation::make(
      {.parent = c, .curve = Curves::easeIn, .reverseCurve = Curves::easeOut});
  c->forward();
  advanceTo(60);
  EXPECT_DOUBLE_EQ(curved->value(), Curves::easeIn->transform(0.5));
  c->reverse();  // turning round midway keeps the forward curve
  advanceTo(80);
  EXPECT_DOUBLE_EQ(curved->value(), Curves::easeIn->transform(c->value()));
  advanceTo(200);
  ASSERT_TRUE(c->isDismissed());
  c->reverse(1.0);  // a fresh reverse run uses the reverse curve
  advanceTo(260);
  EXPECT_DOUBLE_EQ(curved->value(), Curves::easeOut->transform(0.5));
}

// ReverseAnimation reports 1 - value and swaps statuses: dismissed shows as completed, forward as
// reverse, and completed as dismissed.
TEST_F(AnimationControllerTest, ReverseAnimationMirrorsValueAndStatus) {
  auto c = controller(100);
  ReverseAnimation reversed(c);
  std::vector<Status> seen;
  Subscription s = reversed.addStatusListener([&](Status status) { seen.push_back(status); });
  EXPECT_EQ(reversed.value(), 1.0);
  EXPECT_EQ(reversed.status(), Status::completed);
  c->forward();
  advanceTo(200);
  EXPECT_EQ(reversed.value(), 0.0);
  EXPECT_EQ(seen, (std::vector<Status>{Status::reverse, Status::dismissed}));
}

}  // namespace
}  // namespace ui
