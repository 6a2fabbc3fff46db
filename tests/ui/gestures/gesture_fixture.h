/*
 * Test base that feeds pointer events through a real GestureBinding. Each helper builds an event
 * stamped with the runner's current time and sends it through a hit test that adds only the
 * Detector, then drains the runner so queued work finishes before the test checks anything. The
 * last position of each pointer is kept so moves get a delta and up or cancel report where the
 * pointer was.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/async/clock.h"
#include "ui/async/task_runner.h"
#include "ui/gestures/gesture_binding.h"
#include "ui/gestures/hit_test.h"
#include "ui/gestures/recognizer.h"

namespace ui {

// A fake clock, a binding, and one target that covers everything and hands each press to its
// recognizers, as a GestureDetector's render object does. Events are stamped with the clock.
class GestureFixture : public ::testing::Test {
 protected:
  struct Detector : HitTestTarget {
    void handleEvent(const PointerEvent& event, const HitTestEntry&) override {
      // Only downs are forwarded, so a recognizer sees a pointer only if the press landed while it
      // was in the list.
      if (!event.isDown()) return;
      for (GestureRecognizer* recognizer : recognizers) recognizer->addPointer(event);
    }
    std::vector<GestureRecognizer*> recognizers;
  };

  void dispatch(const PointerEvent& event) {
    binding.handlePointerEvent(event,
                               [this](HitTestResult& result, Offset) { result.add(detector); });
    // Draining here makes each helper synchronous: arena decisions and callbacks triggered by the
    // event have already run when it returns.
    runner.runUntilIdle();
  }
  void down(Offset at, int pointer = 1) {
    positions_[pointer] = at;
    dispatch(PointerEvent::down(pointer, at, runner.now()));
  }
  void moveTo(Offset to, int pointer = 1) {
    // For an unknown pointer, operator[] inserts a zero Offset, so the first move measures its
    // delta from (0, 0).
    const Offset from = positions_[pointer];
    positions_[pointer] = to;
    dispatch(PointerEvent::move(pointer, to, to - from, runner.now()));
  }
  void up(int pointer = 1) {
    dispatch(PointerEvent::up(pointer, positions_[pointer], runner.now()));
  }
  void cancel(int pointer = 1) {
    dispatch(PointerEvent::cancel(pointer, positions_[pointer], runner.now()));
  }
  // Advancing the runner fires any timers that fall due, such as a press timeout, during the wait.
  void wait(int ms) { runner.advance(milliseconds(ms)); }

  // Declaration order matters: the runner is built from the clock and the binding from the runner,
  // so each must be declared after what it uses.
  FakeClock clock;
  TaskRunner runner{clock};
  GestureBinding binding{&runner};
  Detector detector;
  std::vector<std::string> log;

 private:
  std::map<int, Offset> positions_;
};

}  // namespace ui
