/*
 * Tests GestureBinding. A pointer down is hit-tested and its targets are kept for the press. Later
 * events of that press go to them in local coordinates even outside their bounds. A target
 * destroyed mid-press is skipped, and cancelPointers cancels every press. A route may remove
 * another during routing, and the first registration wins a pointer signal. send() supplies a hit
 * test with the target painted at (100, 50).
 */
#include "ui/gestures/gesture_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/async/clock.h"
#include "ui/async/task_runner.h"

namespace ui {
namespace {

class Recorder : public HitTestTarget {
 public:
  void handleEvent(const PointerEvent& event, const HitTestEntry&) override {
    events.push_back(event);
  }
  std::vector<PointerEvent> events;
};

class GestureBindingTest : public ::testing::Test {
 protected:
  // Hits `target` painted at (100, 50) whenever the position is inside its 50 × 50 box.
  void send(const PointerEvent& event) {
    // addWithPaintOffset subtracts (100, 50) from the position before calling the inner test,
    // which hits only inside 50 × 50 and only while target exists.
    binding.handlePointerEvent(event, [this](HitTestResult& result, Offset position) {
      result.addWithPaintOffset({100, 50}, position, [this](HitTestResult& r, Offset local) {
        if (!Size{50, 50}.contains(local) || !target) return false;
        r.add(*target);
        return true;
      });
    });
  }

  FakeClock clock;
  TaskRunner runner{clock};
  GestureBinding binding{&runner};
  // target is held by unique_ptr so a test can destroy it in mid-press.
  std::unique_ptr<Recorder> target = std::make_unique<Recorder>();
};

// The down at (110, 60) is local (10, 10). The move to (300, 300) is local (200, 250) and keeps
// its delta, since the offset only translates. The up ends the press, and a later move with no
// press is dropped.
TEST_F(GestureBindingTest, PressIsDeliveredInLocalCoordinatesToWhatItsDownHit) {
  send(PointerEvent::down(1, {110, 60}));
  send(PointerEvent::move(1, {300, 300}, {190, 240}));  // far outside, still delivered
  send(PointerEvent::up(1, {300, 300}));
  ASSERT_EQ(target->events.size(), 3u);
  EXPECT_EQ(target->events[0].localPosition, (Offset{10, 10}));
  EXPECT_EQ(target->events[1].localPosition, (Offset{200, 250}));
  EXPECT_EQ(target->events[1].localDelta, (Offset{190, 240}));
  EXPECT_EQ(binding.pressedPointerCount(), 0u);

  send(PointerEvent::move(1, {110, 60}, {}));  // no press: dropped
  EXPECT_EQ(target->events.size(), 3u);
}

TEST_F(GestureBindingTest, TargetDestroyedDuringAPressIsSkipped) {
  send(PointerEvent::down(1, {110, 60}));
  target.reset();
  send(PointerEvent::up(1, {110, 60}));  // must not reach the dead target (ASan)
  EXPECT_EQ(binding.pressedPointerCount(), 0u);
}

// Events 0 and 1 are the two downs, and 2 and 3 are their cancels.
TEST_F(GestureBindingTest, CancelPointersCancelsEveryPress) {
  send(PointerEvent::down(1, {110, 60}));
  send(PointerEvent::down(2, {120, 70}));
  binding.cancelPointers();
  ASSERT_EQ(target->events.size(), 4u);
  EXPECT_TRUE(target->events[2].isCancel());
  EXPECT_TRUE(target->events[3].isCancel());
}

// first cancels second's route before second's turn, so only 1 runs.
TEST_F(GestureBindingTest, RouteMayRemoveAnotherDuringRouting) {
  std::vector<int> calls;
  Subscription second;
  Subscription first = binding.pointerRouter().addRoute(1, [&](const PointerEvent&) {
    calls.push_back(1);
    second.cancel();
  });
  second = binding.pointerRouter().addRoute(1, [&](const PointerEvent&) { calls.push_back(2); });
  binding.pointerRouter().route(PointerEvent::move(1, {}, {}));
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(GestureBindingTest, FirstSignalHandlerWins) {
  std::vector<int> calls;
  struct Scrollable : HitTestTarget {
    Scrollable(GestureBinding& b, std::vector<int>& c, int i) : binding(b), calls(c), id(i) {}
    void handleEvent(const PointerEvent& event, const HitTestEntry&) override {
      binding.pointerSignalResolver().registerCallback(
          event, [this](const PointerEvent&) { calls.push_back(id); });
    }
    GestureBinding& binding;
    std::vector<int>& calls;
    int id;
  };
  Scrollable inner(binding, calls, 1);
  Scrollable outerScrollable(binding, calls, 2);
  // Both targets register during dispatch. inner is added first, and it alone is called by the
  // time handlePointerEvent returns.
  binding.handlePointerEvent(PointerEvent::scroll({0, 0}, {0, 40}), [&](HitTestResult& r, Offset) {
    r.add(inner);
    r.add(outerScrollable);
  });
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

}  // namespace
}  // namespace ui
