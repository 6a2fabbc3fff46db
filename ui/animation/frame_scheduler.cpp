#include "ui/animation/frame_scheduler.h"

#include <cassert>
#include <utility>

#include "ui/async/task_runner.h"

namespace ui {

TimerFrameScheduler::TimerFrameScheduler(TaskRunner& runner, Duration interval)
    : runner_(runner), interval_(interval) {
  assert(interval.count() > 0 && "frames need a positive interval");
}

TimerFrameScheduler::~TimerFrameScheduler() {
  if (timer_) runner_.cancelTimer(*timer_);
}

FrameScheduler::CallbackId TimerFrameScheduler::scheduleFrameCallback(FrameCallback callback) {
  const CallbackId id = nextId_++;
  callbacks_.emplace(id, std::move(callback));
  ensureFrame();
  return id;
}

void TimerFrameScheduler::cancelFrameCallback(CallbackId id) {
  callbacks_.erase(id);
  due_.erase(id);
  // Nothing left to run: no frame is needed.
  if (callbacks_.empty() && timer_) runner_.cancelTimer(*std::exchange(timer_, std::nullopt));
}

void TimerFrameScheduler::ensureFrame() {
  if (timer_ || frameTime_) return;  // a frame in progress schedules the next when it ends
  // The next multiple of the interval strictly after now.
  const TimePoint now = runner_.now();
  const TimePoint next = (now / interval_ + 1) * interval_;
  timer_ = runner_.startTimer(next - now, [this] {
    timer_.reset();
    beginFrame();
  });
}

void TimerFrameScheduler::beginFrame() {
  ++frameCount_;
  frameTime_ = runner_.now();
  // Only the callbacks scheduled before the frame began run in it; one of them may cancel
  // another that is due later in this frame.
  due_ = std::exchange(callbacks_, {});
  while (!due_.empty()) {
    auto node = due_.extract(due_.begin());
    node.mapped()(*frameTime_);
  }
  frameTime_.reset();
  if (!callbacks_.empty()) ensureFrame();
}

}  // namespace ui
