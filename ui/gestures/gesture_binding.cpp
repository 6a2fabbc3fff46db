/*
 * Routes raw pointer events to hit-test targets, pointer routes and the gesture arena. A down
 * hit-tests once and keeps the result per pointer, so its moves and its up or cancel reach the
 * same targets; an up or cancel drops that record. Hover and scroll hit-test afresh each time. The
 * first binding built on a thread serves as current() until destroyed.
 */
#include "ui/gestures/gesture_binding.h"

#include "ui/async/task_runner.h"

namespace ui {

namespace {

thread_local GestureBinding* currentBinding = nullptr;

}  // namespace

// arena_ is given runner_, so runner_ must be declared before arena_ to be set first.
GestureBinding::GestureBinding(TaskRunner* runner)
    : runner_(runner ? runner : TaskRunner::current()), arena_(runner_) {
  if (!currentBinding) currentBinding = this;
}

GestureBinding::~GestureBinding() {
  if (currentBinding == this) currentBinding = nullptr;
}

GestureBinding* GestureBinding::current() { return currentBinding; }

void GestureBinding::handlePointerEvent(const PointerEvent& event, const HitTester& hitTest) {
  switch (event.type) {
    case PointerEventType::down: {
      HitTestResult result;
      hitTest(result, event.position);
      auto& stored = hitTests_[event.pointer] = std::move(result);
      lastPositions_[event.pointer] = event.position;
      dispatchEvent(event, stored);
      return;
    }
    case PointerEventType::move: {
      auto it = hitTests_.find(event.pointer);
      if (it == hitTests_.end()) return;  // not pressed: a stray move
      lastPositions_[event.pointer] = event.position;
      HitTestResult result = it->second;  // dispatch may cancel the pointer
      dispatchEvent(event, result);
      return;
    }
    case PointerEventType::up:
    case PointerEventType::cancel: {
      auto it = hitTests_.find(event.pointer);
      if (it == hitTests_.end()) return;
      // The record is removed before dispatch, so handlers that re-enter see the pointer as
      // released.
      HitTestResult result = std::move(it->second);
      hitTests_.erase(it);
      lastPositions_.erase(event.pointer);
      dispatchEvent(event, result);
      return;
    }
    case PointerEventType::hover:
    case PointerEventType::scroll: {
      HitTestResult result;
      hitTest(result, event.position);
      dispatchEvent(event, result);
      return;
    }
  }
}

void GestureBinding::dispatchEvent(const PointerEvent& event, const HitTestResult& result) {
  // 1. Targets on the hit path, deepest first, each in its own coordinates.
  for (const HitTestEntry& entry : result.path()) {
    if (HitTestTarget* target = entry.target()) {
      target->handleEvent(event.transformed(entry.transform()), entry);
    }
  }
  // 2. The recognizers following this pointer, then the arena.
  router_.route(event);
  switch (event.type) {
    case PointerEventType::down:
      // The arena closes only after every target and route has seen the down, so recognizers added
      // during this dispatch all join first; a cancel neither closes nor sweeps.
      arena_.close(event.pointer);
      break;
    case PointerEventType::up:
      arena_.sweep(event.pointer);
      break;
    case PointerEventType::scroll:
      signalResolver_.resolve(event);
      break;
    default:
      break;
  }
}

void GestureBinding::cancelPointers() {
  // The maps are moved out and emptied before any dispatch, so events sent from within a cancel
  // find no pressed pointers.
  auto pressed = std::move(hitTests_);
  hitTests_.clear();
  auto positions = std::move(lastPositions_);
  lastPositions_.clear();
  for (auto& [pointer, result] : pressed) {
    // Without a runner the time stamp is a default TimePoint.
    dispatchEvent(
        PointerEvent::cancel(pointer, positions[pointer], runner_ ? runner_->now() : TimePoint{}),
        result);
  }
}

}  // namespace ui
