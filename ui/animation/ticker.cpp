/*
 * Drives a ticker from frame callbacks: start and unmuting ask the scheduler for one callback,
 * each tick requests the next while the ticker is active and unmuted, and stop, muting and the
 * destructor cancel any pending one. The start time is fixed by the first frame seen, and the
 * promise made at start completes on a plain stop.
 */
#include "ui/animation/ticker.h"

#include <cassert>
#include <utility>

#include "ui/animation/frame_scheduler.h"
#include "ui/async/task_runner.h"

namespace ui {

Ticker::Ticker(FrameScheduler& scheduler, TickerCallback onTick)
    : scheduler_(scheduler), onTick_(std::move(onTick)) {}

Ticker::~Ticker() {
  *alive_ = false;
  unscheduleTick();
}

Future<void> Ticker::start() {
  assert(!active_ && "a ticker that is already active cannot start again");
  active_ = true;
  startTime_.reset();
  Future<void> future;
  if (TaskRunner::current()) {
    promise_.emplace(*TaskRunner::current());
    future = promise_->future();
  }
  if (shouldScheduleTick()) scheduleTick();
  // Started during a frame: that frame's time is time zero, so the first tick already shows
  // the time that has passed since.
  startTime_ = scheduler_.currentFrameTime();
  return future;
}

void Ticker::stop(bool canceled) {
  if (!active_) return;
  active_ = false;
  startTime_.reset();
  unscheduleTick();
  // The promise is detached before it completes, so none is left behind for a later start.
  auto promise = std::exchange(promise_, std::nullopt);
  if (promise && !canceled) promise->setValue();
}

void Ticker::setMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  if (muted_) {
    unscheduleTick();
  } else if (shouldScheduleTick()) {
    scheduleTick();
  }
}

void Ticker::scheduleTick() {
  assert(!scheduled());
  frameCallback_ = scheduler_.scheduleFrameCallback([this](TimePoint time) { tick(time); });
}

void Ticker::unscheduleTick() {
  if (auto id = std::exchange(frameCallback_, std::nullopt)) scheduler_.cancelFrameCallback(*id);
}

void Ticker::tick(TimePoint frameTime) {
  frameCallback_.reset();
  if (!startTime_) startTime_ = frameTime;
  // The callback may stop, restart or destroy this ticker.
  std::weak_ptr<bool> alive = alive_;
  // A copy, because the callback may destroy the ticker and with it onTick_.
  TickerCallback callback = onTick_;
  callback(frameTime - *startTime_);
  if (alive.expired() || !*alive.lock()) return;
  if (shouldScheduleTick()) scheduleTick();
}

}  // namespace ui
