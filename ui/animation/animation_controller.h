#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ui/animation/animation.h"
#include "ui/animation/curves.h"
#include "ui/animation/physics/simulation.h"
#include "ui/animation/physics/spring_simulation.h"
#include "ui/animation/ticker.h"
#include "ui/async/future.h"
#include "ui/foundation/callback_list.h"
#include "ui/foundation/duration.h"

namespace ui {

// Drives a double from lowerBound to upperBound and back, one step per frame of its ticker.
// Value listeners hear each new value; status listeners hear each change of status, after the
// value listeners of the same step. Held by a shared_ptr, it keeps itself alive while it
// notifies, so a listener may drop the last reference to it.
class AnimationController final : public Animation<double>,
                                  public std::enable_shared_from_this<AnimationController> {
 public:
  struct Args {
    TickerProvider* vsync = nullptr;  // required
    std::optional<double> value;      // defaults to lowerBound
    std::optional<Duration> duration;
    std::optional<Duration> reverseDuration;  // defaults to duration
    double lowerBound = 0;
    double upperBound = 1;
  };
  explicit AnimationController(Args args);
  static std::shared_ptr<AnimationController> make(Args args) {
    return std::make_shared<AnimationController>(std::move(args));
  }
  // A controller without bounds, whose value starts at `value`.
  static std::shared_ptr<AnimationController> unbounded(TickerProvider& vsync, double value = 0,
                                                        std::optional<Duration> duration = {});
  ~AnimationController() override;

  // Animation ------------------------------------------------------------------------------
  double value() const override { return value_; }
  AnimationStatus status() const override { return status_; }
  Subscription addListener(std::function<void()> listener) override;
  Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override;

  // Jumps to `value` (clamped to the bounds), stopping any run, and notifies.
  void setValue(double value);
  // Jumps to lowerBound.
  void reset() { setValue(lowerBound_); }
  // The value's rate of change per second, 0 when not running.
  double velocity() const;
  // Time since the current run started.
  std::optional<Duration> lastElapsedDuration() const { return lastElapsed_; }

  double lowerBound() const { return lowerBound_; }
  double upperBound() const { return upperBound_; }
  std::optional<Duration> duration() const { return duration_; }
  void setDuration(std::optional<Duration> duration) { duration_ = duration; }
  std::optional<Duration> reverseDuration() const { return reverseDuration_; }
  void setReverseDuration(std::optional<Duration> duration) { reverseDuration_ = duration; }
  // True while the ticker runs.
  bool isAnimating() const { return ticker_ && ticker_->isActive(); }

  // Runs to upperBound (from `from`, if given) over the remaining share of the duration. The
  // future completes when the run ends at the bound.
  Future<void> forward(std::optional<double> from = {});
  // Runs back to lowerBound over the remaining share of reverseDuration.
  Future<void> reverse(std::optional<double> from = {});
  // Runs forward to `target` over `duration` (default: the remaining share of the duration).
  Future<void> animateTo(double target, std::optional<Duration> duration = {},
                         CurvePtr curve = nullptr);
  // Runs in reverse to `target`, like animateTo.
  Future<void> animateBack(double target, std::optional<Duration> duration = {},
                           CurvePtr curve = nullptr);
  // Repeats between min and max (default: the bounds), each pass taking `period` (default:
  // the duration), going back again each time when `reverse`. Never completes by itself.
  Future<void> repeat(std::optional<double> min = {}, std::optional<double> max = {},
                      bool reverse = false, std::optional<Duration> period = {});
  // Flings with a critically damped spring at `velocity` (units per second) towards the bound in
  // its direction.
  Future<void> fling(double velocity = 1.0);
  // Runs `simulation` (in the forward direction) until it is done.
  Future<void> animateWith(std::unique_ptr<Simulation> simulation);
  // Stops the current run where it is. A cancelled run's future never completes.
  void stop(bool canceled = true);

  // Stops for good and releases the ticker; the controller must not be started again.
  void dispose();
  bool disposed() const { return disposed_; }

 private:
  enum class Direction { forward, reverse };

  Future<void> animateToInternal(double target, std::optional<Duration> duration, CurvePtr curve);
  Future<void> startSimulation(std::unique_ptr<Simulation> simulation);
  void tick(Duration elapsed);
  void internalSetValue(double value);
  void setDirection(Direction direction);
  void checkStatusChanged();
  double clamp(double value) const;

  std::unique_ptr<Ticker> ticker_;
  double lowerBound_;
  double upperBound_;
  std::optional<Duration> duration_;
  std::optional<Duration> reverseDuration_;
  double value_ = 0;
  AnimationStatus status_ = AnimationStatus::dismissed;
  AnimationStatus lastReportedStatus_ = AnimationStatus::dismissed;
  Direction direction_ = Direction::forward;
  std::unique_ptr<Simulation> simulation_;
  std::optional<Duration> lastElapsed_;
  CallbackList<> listeners_;
  CallbackList<AnimationStatus> statusListeners_;
  bool disposed_ = false;
};

}  // namespace ui
