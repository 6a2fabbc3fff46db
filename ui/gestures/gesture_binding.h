#pragma once

#include <functional>
#include <map>
#include <memory>

#include "ui/gestures/arena.h"
#include "ui/gestures/hit_test.h"
#include "ui/gestures/pointer_event.h"
#include "ui/gestures/pointer_router.h"
#include "ui/gestures/pointer_signal_resolver.h"

namespace ui {

class TaskRunner;

// The pointer input of one engine: hit tests each press, delivers its events along the hit
// path, and owns the pointer router, the gesture arena and the signal resolver that gesture
// recognizers work with. The first binding made on a thread is that thread's current one,
// which recognizers use unless given another.
class GestureBinding {
 public:
  // Fills `result` with the targets at `position` (global coordinates), deepest first.
  using HitTester = std::function<void(HitTestResult& result, Offset position)>;

  // `runner` runs the recognizers' timers and the arena's microtasks; by default the current
  // thread's runner.
  explicit GestureBinding(TaskRunner* runner = nullptr);
  ~GestureBinding();
  GestureBinding(const GestureBinding&) = delete;
  GestureBinding& operator=(const GestureBinding&) = delete;

  // The binding made first on this thread and still alive, or null.
  static GestureBinding* current();

  PointerRouter& pointerRouter() { return router_; }
  GestureArenaManager& gestureArena() { return arena_; }
  PointerSignalResolver& pointerSignalResolver() { return signalResolver_; }
  TaskRunner* runner() const { return runner_; }

  // Handles one event from the host. A down, a hover or a signal is hit tested with
  // `hitTest`; the moves, up and cancel of a pressed pointer go to the targets its down hit.
  void handlePointerEvent(const PointerEvent& event, const HitTester& hitTest);
  // Delivers `event` to every target of `result` (transformed into its coordinates), then to
  // the router, and then settles the arena: closed after a down, swept after an up.
  void dispatchEvent(const PointerEvent& event, const HitTestResult& result);
  // Cancels every pressed pointer (the tree they hit is going away).
  void cancelPointers();

  // Pointers currently pressed.
  std::size_t pressedPointerCount() const { return hitTests_.size(); }
  // Expires when the binding goes, so that recognizers outliving it leave it alone.
  std::weak_ptr<void> lifetime() const { return alive_; }

 private:
  TaskRunner* runner_;
  PointerRouter router_;
  GestureArenaManager arena_;
  PointerSignalResolver signalResolver_;
  std::map<int, HitTestResult> hitTests_;
  std::map<int, Offset> lastPositions_;
  std::shared_ptr<void> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
