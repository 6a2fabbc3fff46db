/*
 * Sits between a State's animation controllers and the engine's FrameScheduler. Each callback is
 * kept in pending_ under an id of its own, and is passed to the engine only while unmuted and
 * after update has found a scheduler. Muting cancels the engine requests but keeps the callbacks;
 * unmuting passes them on again. Destruction cancels whatever the engine still holds.
 */
#include "ui/widgets/ticker_provider.h"

#include <cassert>

#include "ui/widgets/basic.h"

namespace ui {

StateTickerProvider::~StateTickerProvider() {
  for (auto& [id, pending] : pending_) {
    if (pending.forwarded && frames_ != nullptr) frames_->cancelFrameCallback(*pending.forwarded);
  }
}

void StateTickerProvider::update(BuildContext& context) {
  // The scheduler is null until the element has an owner.
  FrameScheduler* frames = context.owner() ? context.owner()->frameScheduler() : nullptr;
  assert((frames_ == nullptr || frames_ == frames) && "a state's frames come from one engine");
  frames_ = frames;
  setMuted(!TickerMode::of(context));
}

void StateTickerProvider::setMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  for (auto& [id, pending] : pending_) {
    // Only the engine request is dropped; the callback stays pending for the next unmute.
    if (muted && pending.forwarded) {
      frames_->cancelFrameCallback(*pending.forwarded);
      pending.forwarded.reset();
    }
  }
  if (!muted) {
    std::vector<CallbackId> ids;
    for (auto& [id, pending] : pending_) ids.push_back(id);
    for (CallbackId id : ids) forward(id);
  }
}

void StateTickerProvider::forward(CallbackId id) {
  auto it = pending_.find(id);
  if (it == pending_.end() || it->second.forwarded || muted_ || frames_ == nullptr) return;
  // The engine callback looks its entry up again, because it may have been cancelled since it was
  // scheduled.
  it->second.forwarded = frames_->scheduleFrameCallback([this, id](TimePoint time) {
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    FrameCallback callback = std::move(found->second.callback);
    // Erased before the call, so a callback that schedules the next frame gets a fresh entry and
    // id.
    pending_.erase(found);
    callback(time);
  });
}

FrameScheduler::CallbackId StateTickerProvider::scheduleFrameCallback(FrameCallback callback) {
  // Ids start at 1, only grow, and are separate from the engine's ids.
  CallbackId id = nextId_++;
  pending_[id] = Pending{std::move(callback), std::nullopt};
  forward(id);
  return id;
}

void StateTickerProvider::cancelFrameCallback(CallbackId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  if (it->second.forwarded && frames_ != nullptr)
    frames_->cancelFrameCallback(*it->second.forwarded);
  pending_.erase(it);
}

std::optional<TimePoint> StateTickerProvider::currentFrameTime() const {
  return frames_ ? frames_->currentFrameTime() : std::nullopt;
}

}  // namespace ui
