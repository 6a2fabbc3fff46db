#pragma once

#include <map>
#include <optional>

#include "ui/animation/frame_scheduler.h"
#include "ui/widgets/framework.h"

namespace ui {

// The ticker provider of a State: its tickers run on the engine's frames while the TickerMode
// above the state is on, and are muted (no frames asked for, time still running) while it is off,
// as under a route covered by an opaque one. Keep it as a member declared before the animation
// controllers that use it, and call update(context()) in didChangeDependencies.
//
//   void didChangeDependencies() override { vsync_.update(context()); }
//   ...
//   StateTickerProvider vsync_;
//   std::shared_ptr<AnimationController> controller_;  // made with .vsync = &vsync_
class StateTickerProvider final : public FrameScheduler {
 public:
  StateTickerProvider() = default;
  ~StateTickerProvider() override;
  StateTickerProvider(const StateTickerProvider&) = delete;
  StateTickerProvider& operator=(const StateTickerProvider&) = delete;

  // Takes the engine's scheduler and the TickerMode from `context` (which it then depends on).
  void update(BuildContext& context);
  bool muted() const { return muted_; }

  CallbackId scheduleFrameCallback(FrameCallback callback) override;
  void cancelFrameCallback(CallbackId id) override;
  std::optional<TimePoint> currentFrameTime() const override;

 private:
  struct Pending {
    FrameCallback callback;
    std::optional<CallbackId> forwarded;  // the engine's id while it is asked for
  };
  void forward(CallbackId id);
  void setMuted(bool muted);

  FrameScheduler* frames_ = nullptr;
  bool muted_ = false;
  std::map<CallbackId, Pending> pending_;
  CallbackId nextId_ = 1;
};

}  // namespace ui
