#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "ui/animation/ticker.h"
#include "ui/foundation/duration.h"

namespace ui {

class TaskRunner;

// The source of animation frames. The engine implements it with its frame pipeline; tickers ask
// it for one callback per frame. It is also the plain TickerProvider: its tickers are never
// muted.
class FrameScheduler : public TickerProvider {
 public:
  using FrameCallback = std::function<void(TimePoint frameTime)>;
  using CallbackId = std::uint64_t;

  virtual ~FrameScheduler() = default;

  // Calls `callback` once, at the start of the next frame, with that frame's time stamp; asks
  // for a frame if none is coming. Callbacks scheduled while a frame runs its callbacks wait for
  // the following frame.
  virtual CallbackId scheduleFrameCallback(FrameCallback callback) = 0;
  // Forgets a callback that has not run yet; unknown ids are ignored. A frame that nothing
  // waits for any more need not be produced.
  virtual void cancelFrameCallback(CallbackId id) = 0;
  // The time stamp of the frame being produced, while one is (from its frame callbacks until its
  // post-frame callbacks), else nothing. A ticker started mid-frame counts from it.
  virtual std::optional<TimePoint> currentFrameTime() const = 0;

  std::unique_ptr<Ticker> createTicker(TickerCallback onTick) override {
    return std::make_unique<Ticker>(*this, std::move(onTick));
  }
};

// A FrameScheduler that produces frames on a TaskRunner's timers, at multiples of `interval`
// on its clock. With a FakeClock, `runner.advance(d)` runs every frame due in that time, so a
// test with a 10 ms interval sees frames at exactly 10, 20, 30 ms...
class TimerFrameScheduler final : public FrameScheduler {
 public:
  explicit TimerFrameScheduler(TaskRunner& runner, Duration interval = Duration(16667));
  ~TimerFrameScheduler() override;
  TimerFrameScheduler(const TimerFrameScheduler&) = delete;
  TimerFrameScheduler& operator=(const TimerFrameScheduler&) = delete;

  CallbackId scheduleFrameCallback(FrameCallback callback) override;
  void cancelFrameCallback(CallbackId id) override;
  std::optional<TimePoint> currentFrameTime() const override { return frameTime_; }

  // Frames produced so far.
  int frameCount() const { return frameCount_; }
  bool hasScheduledFrame() const { return timer_.has_value(); }
  std::size_t pendingCallbackCount() const { return callbacks_.size(); }

 private:
  void ensureFrame();
  void beginFrame();

  TaskRunner& runner_;
  Duration interval_;
  std::map<CallbackId, FrameCallback> callbacks_;
  std::map<CallbackId, FrameCallback> due_;  // the current frame's callbacks not yet run
  CallbackId nextId_ = 1;
  std::optional<std::uint64_t> timer_;
  std::optional<TimePoint> frameTime_;
  int frameCount_ = 0;
};

}  // namespace ui
