/*
 * Tests tap, drag, pan and long-press recognizers as they compete in the gesture arena through
 * GestureFixture. Each helper wires every callback to append a short string to the shared log, so
 * a test checks the order of events by comparing the whole log. The test owns each recognizer
 * through its unique_ptr, while the detector holds only a raw pointer to it. A recognizer
 * therefore has to leave the detector's list before it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gesture_fixture.h"
#include "ui/gestures/constants.h"
#include "ui/gestures/long_press.h"
#include "ui/gestures/monodrag.h"
#include "ui/gestures/tap.h"

namespace ui {
namespace {

using Log = std::vector<std::string>;

class RecognizerTest : public GestureFixture {
 protected:
  std::unique_ptr<TapGestureRecognizer> makeTap() {
    auto tap = std::make_unique<TapGestureRecognizer>(&binding);
    tap->onTapDown = [this](const TapDownDetails& d) {
      // Logs the local y truncated to an int, so tapDown 10 is a press at local y 10.
      log.push_back("tapDown " + std::to_string(int(d.localPosition.dy)));
    };
    tap->onTapUp = [this](const TapUpDetails&) { log.push_back("tapUp"); };
    tap->onTap = [this] { log.push_back("tap"); };
    tap->onTapCancel = [this] { log.push_back("tapCancel"); };
    detector.recognizers.push_back(tap.get());
    return tap;
  }
  // A drag whose callbacks log as `name`: "dragStart 25" is a start at global y 25.
  template <class Drag>
  std::unique_ptr<Drag> makeDrag(std::string name = "drag") {
    auto drag = std::make_unique<Drag>(&binding);
    drag->onDown = [this, name](const DragDownDetails&) { log.push_back(name + "Down"); };
    drag->onStart = [this, name](const DragStartDetails& d) {
      log.push_back(name + "Start " + std::to_string(int(d.globalPosition.dy)));
    };
    drag->onUpdate = [this, name](const DragUpdateDetails& d) {
      // A missing primary delta logs -1.
      log.push_back(name + "Update " + std::to_string(int(d.primaryDelta.value_or(-1))));
    };
    drag->onEnd = [this, name](const DragEndDetails& d) {
      // Saved so the fling tests can read the velocity after the gesture ends.
      endVelocity = d.velocity;
      log.push_back(name + "End");
    };
    drag->onCancel = [this, name] { log.push_back(name + "Cancel"); };
    detector.recognizers.push_back(drag.get());
    return drag;
  }

  Velocity endVelocity;
};

// With no rival, the tap wins on the down, so its down is reported at once rather than after the
// press timeout.
TEST_F(RecognizerTest, LoneTapWinsAtOnceAndTapsOnRelease) {
  auto tap = makeTap();
  down({10, 10});
  EXPECT_EQ(log, (Log{"tapDown 10"}));
  wait(50);
  up();
  EXPECT_EQ(log, (Log{"tapDown 10", "tapUp", "tap"}));
}

TEST_F(RecognizerTest, TapMovedPastTheSlopIsCancelled) {
  auto tap = makeTap();
  down({0, 0});
  // One pixel inside the slop, so the tap is still alive.
  moveTo({0, kTouchSlop - 1});
  EXPECT_EQ(log, (Log{"tapDown 0"}));
  moveTo({0, kTouchSlop + 1});
  up();
  EXPECT_EQ(log, (Log{"tapDown 0", "tapCancel"}));
}

TEST_F(RecognizerTest, CancelledPointerCancelsTheTap) {
  auto tap = makeTap();
  down({0, 0});
  cancel();
  EXPECT_EQ(log, (Log{"tapDown 0", "tapCancel"}));
}

TEST_F(RecognizerTest, QuickTapBeatsAVerticalDragAtTheSweep) {
  // The tap is made first, so it joins each press ahead of the drag.
  auto tap = makeTap();
  auto drag = makeDrag<VerticalDragGestureRecognizer>();
  down({0, 0});
  wait(50);  // released before the press timeout: no tap down yet
  EXPECT_EQ(log, (Log{"dragDown"}));
  up();
  // When the drag is cancelled, the tap reports its delayed down, its up and its tap all at once.
  EXPECT_EQ(log, (Log{"dragDown", "dragCancel", "tapDown 0", "tapUp", "tap"}));
}

TEST_F(RecognizerTest, VerticalDragPastTheSlopWinsAndCancelsAPressedTap) {
  auto tap = makeTap();
  auto drag = makeDrag<VerticalDragGestureRecognizer>();
  down({0, 0});
  wait(150);  // past the press timeout: the tap shows its down
  moveTo({0, 10});
  moveTo({0, 25});  // past the touch slop: the tap loses, the drag wins and starts here
  // This update of 5 is 30 minus the start position of 25.
  moveTo({0, 30});
  up();
  EXPECT_EQ(log,
            (Log{"dragDown", "tapDown 0", "tapCancel", "dragStart 25", "dragUpdate 5", "dragEnd"}));
}

TEST_F(RecognizerTest, MovingAcrossTheAxisDoesNotStartAVerticalDrag) {
  auto tap = makeTap();
  auto vertical = makeDrag<VerticalDragGestureRecognizer>("vertical");
  auto horizontal = makeDrag<HorizontalDragGestureRecognizer>("horizontal");
  down({0, 0});
  wait(150);
  // Clears the down logs of both drags and the tap, so only what follows the sideways move is
  // checked.
  log.clear();
  moveTo({10, 1});
  moveTo({25, 1});  // mostly sideways: the horizontal drag claims it
  // The horizontal start logs 1 because the log shows global y.
  EXPECT_EQ(log, (Log{"tapCancel", "verticalCancel", "horizontalStart 1"}));
}

TEST_F(RecognizerTest, DragStartBehaviorDownReportsTheMovementBeforeTheWin) {
  auto tap = makeTap();
  auto drag = makeDrag<VerticalDragGestureRecognizer>();
  // With this behavior, the start reports the down position, and the first update carries all 20
  // px moved before the win.
  drag->dragStartBehavior = DragStartBehavior::down;
  down({0, 0});
  moveTo({0, 20});
  EXPECT_EQ(log, (Log{"dragDown", "dragStart 0", "dragUpdate 20"}));
}

// Competes for every press and never decides, so the others must win on their own merits.
class Bystander final : public OneSequenceGestureRecognizer {
 public:
  using OneSequenceGestureRecognizer::OneSequenceGestureRecognizer;

 protected:
  // Ignores every event, so it never accepts or rejects, and the pointer stays contested.
  void handleEvent(const PointerEvent&) override {}
  void didStopTrackingLastPointer(int) override {}
};

TEST_F(RecognizerTest, PanStartsOnlyPastThePanSlop) {
  auto pan = makeDrag<PanGestureRecognizer>("pan");
  Bystander bystander(&binding);
  detector.recognizers.push_back(&bystander);
  down({0, 0});
  // With the bystander in the arena, the pan cannot win just by being alone. The 28 px is the
  // diagonal length sqrt(20² + 20²).
  moveTo({20, 20});  // 28 px: past the touch slop, within the pan slop
  EXPECT_EQ(log, (Log{"panDown"}));
  moveTo({30, 30});  // 42 px
  // The start logs global y 30, where the pan won.
  EXPECT_EQ(log, (Log{"panDown", "panStart 30"}));
  up();
}

TEST_F(RecognizerTest, FlingReportsTheReleaseVelocity) {
  auto drag = makeDrag<VerticalDragGestureRecognizer>();
  down({0, 0});
  for (int i = 1; i <= 10; ++i) {
    wait(10);
    // 20 px every 10 ms is 2 px/ms.
    moveTo({0, 20.0 * i});  // 2000 px/s
  }
  up();
  EXPECT_NEAR(endVelocity.pixelsPerSecond.dy, 2000, 1e-6);
  EXPECT_EQ(endVelocity.pixelsPerSecond.dx, 0);
}

TEST_F(RecognizerTest, FlingVelocityIsClampedAndSlowReleaseIsNoFling) {
  auto drag = makeDrag<VerticalDragGestureRecognizer>();
  down({0, 0});
  for (int i = 1; i <= 5; ++i) {
    wait(10);
    moveTo({0, 200.0 * i});  // 20000 px/s
  }
  up();
  // 200 px every 10 ms would be 20000 px/s, which is clamped to the maximum fling speed.
  EXPECT_NEAR(endVelocity.pixelsPerSecond.dy, kMaxFlingVelocity, 1e-6);

  down({0, 0});
  for (int i = 1; i <= 5; ++i) {
    wait(10);
    moveTo({0, 0.3 * i});  // 30 px/s, 1.5 px in all
  }
  up();
  // endVelocity is only written by onEnd, so zero here shows that the second drag ended without a
  // fling velocity and did not keep the first value.
  EXPECT_EQ(endVelocity.pixelsPerSecond, Offset{});
}

TEST_F(RecognizerTest, DestroyingARecognizerMidGestureHandsTheArenaToTheOther) {
  auto tap = makeTap();
  auto drag = makeDrag<VerticalDragGestureRecognizer>();
  down({0, 0});
  // The drag is removed from the detector first so that later downs never reach a freed
  // recognizer.
  detector.recognizers.pop_back();
  drag.reset();
  // Once the drag has left the arena, the tap is the only member and its down appears.
  runner.runUntilIdle();
  EXPECT_EQ(log, (Log{"dragDown", "tapDown 0"}));
  up();
  EXPECT_EQ(log, (Log{"dragDown", "tapDown 0", "tapUp", "tap"}));
}

TEST_F(RecognizerTest, LongPressBeatsTapOnceHeldLongEnough) {
  auto tap = makeTap();
  LongPressGestureRecognizer longPress(&binding);
  longPress.onLongPress = [this] { log.push_back("longPress"); };
  longPress.onLongPressMoveUpdate = [this](const LongPressMoveUpdateDetails& d) {
    log.push_back("longPressMove " + std::to_string(int(d.offsetFromOrigin.dx)));
  };
  longPress.onLongPressEnd = [this](const LongPressEndDetails&) { log.push_back("longPressEnd"); };
  detector.recognizers.push_back(&longPress);

  down({0, 0});
  // At 499 ms the press timeout has passed, so only the tap's down shows.
  wait(499);
  EXPECT_EQ(log, (Log{"tapDown 0"}));
  // At 500 ms the long press is accepted and the tap is cancelled.
  wait(1);
  // A 40 px move after the win does not cancel the long press. It is reported as an offset from
  // the press origin.
  moveTo({40, 0});  // free to move once recognized
  up();
  EXPECT_EQ(log, (Log{"tapDown 0", "tapCancel", "longPress", "longPressMove 40", "longPressEnd"}));

  log.clear();
  down({0, 0});  // a short press is a tap
  // Released at 200 ms, before the long-press deadline, so the tap wins.
  wait(200);
  up();
  EXPECT_EQ(log, (Log{"tapDown 0", "tapUp", "tap"}));
}

TEST(RecognizerLifetimeTest, RecognizerMayOutliveItsBinding) {
  FakeClock clock;
  TaskRunner runner(clock);
  auto binding = std::make_unique<GestureBinding>(&runner);
  auto tap = std::make_unique<TapGestureRecognizer>(binding.get());
  tap->onTap = [] {};
  // Calls addPointer directly, without going through the fixture's hit test.
  tap->addPointer(PointerEvent::down(1, {0, 0}));  // tracked, in an arena, with a deadline timer
  binding.reset();
  // Destroying the recognizer now must not touch the dead binding, and its deadline must not
  // fire into it afterwards (ASan).
  tap.reset();
  runner.advance(milliseconds(500));
  // No timer is left after 500 ms, so destroying the recognizer cancelled its deadline.
  EXPECT_EQ(runner.pendingTimerCount(), 0u);
}

TEST_F(RecognizerTest, RecognizerWithoutCallbacksIgnoresPresses) {
  TapGestureRecognizer tap(&binding);
  detector.recognizers.push_back(&tap);
  down({0, 0});
  // A tap with no callbacks does not open an arena for pointer 1.
  EXPECT_FALSE(binding.gestureArena().hasArena(1));
  up();
}

}  // namespace
}  // namespace ui
