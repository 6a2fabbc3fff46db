#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ui/async/future.h"
#include "ui/foundation/duration.h"

namespace ui {

class FrameScheduler;

// Called once per frame with the time since the ticker started.
using TickerCallback = std::function<void(Duration elapsed)>;

// Calls its callback once per frame while it is active. A muted ticker stays active and its time
// keeps running, but it makes no calls until unmuted.
class Ticker {
 public:
  // `scheduler` must outlive the ticker.
  Ticker(FrameScheduler& scheduler, TickerCallback onTick);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Starts ticking from the next frame (or from the frame in progress, if one is). The future
  // completes when the ticker is stopped without being cancelled; a cancelled ticker's future
  // never completes. Returns an empty future when no TaskRunner is current.
  Future<void> start();
  // Stops ticking; `canceled` says whether the future is dropped rather than completed.
  void stop(bool canceled = false);

  // True from start() to stop().
  bool isActive() const { return active_; }
  // True when active and not muted.
  bool isTicking() const { return active_ && !muted_; }
  bool muted() const { return muted_; }
  void setMuted(bool muted);
  // True while a frame callback is requested.
  bool scheduled() const { return frameCallback_.has_value(); }

 private:
  bool shouldScheduleTick() const { return active_ && !muted_ && !scheduled(); }
  void scheduleTick();
  void unscheduleTick();
  void tick(TimePoint frameTime);

  FrameScheduler& scheduler_;
  TickerCallback onTick_;
  bool active_ = false;
  bool muted_ = false;
  std::optional<TimePoint> startTime_;
  std::optional<std::uint64_t> frameCallback_;
  std::optional<Promise<void>> promise_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes tickers. The engine's frame scheduler is one; a subtree whose animations must pause
// (an offstage route) gives out muted tickers.
class TickerProvider {
 public:
  virtual ~TickerProvider() = default;
  virtual std::unique_ptr<Ticker> createTicker(TickerCallback onTick) = 0;
};

}  // namespace ui
