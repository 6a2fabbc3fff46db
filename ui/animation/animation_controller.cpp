/*
 * Drives a bounded double through a ticker created from the vsync provider; each frame calls
 * tick(), which samples the current Simulation at the elapsed time and clamps the result to the
 * bounds. Every run is a Simulation installed by startSimulation after the previous run is
 * stopped: animateTo, forward and reverse build an InterpolationSimulation, repeat a
 * RepeatingSimulation, and fling a spring. status_ follows from the value and direction_, and
 * checkStatusChanged reports it only when it differs from the last status reported. Entry points
 * that notify lock a shared_ptr to the controller first, so a listener that drops the last owner
 * cannot destroy it mid-call.
 */
#include "ui/animation/animation_controller.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace ui {

namespace {

// Divides the count by 1e6, so a Duration count is taken as microseconds: a count of 250000 gives
// 0.25.
double toSeconds(Duration d) { return double(d.count()) / 1e6; }

// From `begin` to `end` over `duration` through `curve`.
class InterpolationSimulation final : public Simulation {
 public:
  InterpolationSimulation(double begin, double end, Duration duration, CurvePtr curve)
      : begin_(begin), end_(end), seconds_(toSeconds(duration)), curve_(std::move(curve)) {
    // A zero length would divide by zero in x(). animateToInternal only builds one when the run
    // time is positive.
    assert(seconds_ > 0);
  }
  double x(double time) const override {
    // Time is normalised and clamped. With seconds_ 0.5 and time 0.25, t is 0.5 and the result is
    // begin_ + (end_ - begin_) * curve(0.5). Any time before the start gives begin_, and any time
    // after the end gives end_.
    const double t = std::clamp(time / seconds_, 0.0, 1.0);
    if (t == 0) return begin_;
    if (t == 1) return end_;
    return begin_ + (end_ - begin_) * curve_->transform(t);
  }
  double dx(double time) const override {
    // Central difference over the tolerance's time step. At either end one of the two samples is
    // held at begin_ or end_ by the clamp in x().
    const double epsilon = tolerance().time;
    return (x(time + epsilon) - x(time - epsilon)) / (2 * epsilon);
  }
  // Done only after the end time has passed, so the frame at exactly the end shows the end
  // value while the run still counts as going.
  bool isDone(double time) const override { return time > seconds_; }

 private:
  double begin_, end_, seconds_;
  CurvePtr curve_;
};

// Back and forth (or round and round) between min and max, forever.
class RepeatingSimulation final : public Simulation {
 public:
  using DirectionSetter = std::function<void(bool reversing)>;
  RepeatingSimulation(double initial, double min, double max, bool reverse, Duration period,
                      DirectionSetter setDirection)
      : min_(min),
        max_(max),
        reverse_(reverse),
        period_(toSeconds(period)),
        setDirection_(std::move(setDirection)) {
    assert(period_ > 0 && "a repeating animation needs a period");
    // Places the start inside a pass. With min 0, max 1, initial 0.25 and a 2 s period, initialT_
    // is 0.5 s, so x(0) is 0.25 rather than min. When max equals min it is 0, which avoids
    // dividing by zero.
    initialT_ = max > min ? (initial - min) / (max - min) * period_ : 0;
  }
  double x(double time) const override {
    const double total = time + initialT_;
    const double cycles = total / period_;
    // t is the fraction of the current pass. When reverse_ is set, odd-numbered passes run from
    // max down to min.
    const double t = cycles - std::floor(cycles);
    const bool reversing = reverse_ && (static_cast<long long>(std::floor(cycles)) % 2 == 1);
    // Every sample tells the controller the current direction. The controller only notifies status
    // listeners when the resulting status actually changes.
    setDirection_(reversing);
    return reversing ? max_ + (min_ - max_) * t : min_ + (max_ - min_) * t;
  }
  // Returns the same value on every pass, whatever the direction.
  double dx(double) const override { return (max_ - min_) / period_; }
  // The run never ends by itself; only stop() or dispose() ends it.
  bool isDone(double) const override { return false; }

 private:
  double min_, max_;
  bool reverse_;
  double period_;
  double initialT_ = 0;
  DirectionSetter setDirection_;
};

}  // namespace

AnimationController::AnimationController(Args args)
    : lowerBound_(args.lowerBound),
      upperBound_(args.upperBound),
      duration_(args.duration),
      reverseDuration_(args.reverseDuration) {
  assert(args.vsync && "an animation controller needs a ticker provider (vsync)");
  assert(upperBound_ >= lowerBound_ && "upperBound must not be below lowerBound");
  // Each frame of the ticker calls tick() with the time elapsed since the run started.
  ticker_ = args.vsync->createTicker([this](Duration elapsed) { tick(elapsed); });
  // Sets the value and status without notifying. lastReportedStatus_ starts as dismissed, so a
  // controller that starts at upperBound holds completed without having reported it.
  internalSetValue(args.value.value_or(lowerBound_));
}

std::shared_ptr<AnimationController> AnimationController::unbounded(
    TickerProvider& vsync, double value, std::optional<Duration> duration) {
  // With infinite bounds clamp() has no effect, and animateToInternal treats the non-finite range
  // as one full run of the duration.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  return make({.vsync = &vsync,
               .value = value,
               .duration = duration,
               .lowerBound = -kInf,
               .upperBound = kInf});
}

AnimationController::~AnimationController() = default;

Subscription AnimationController::addListener(std::function<void()> listener) {
  return listeners_.add(std::move(listener));
}

Subscription AnimationController::addStatusListener(std::function<void(AnimationStatus)> listener) {
  return statusListeners_.add(std::move(listener));
}

double AnimationController::clamp(double value) const {
  return std::clamp(value, lowerBound_, upperBound_);
}

void AnimationController::internalSetValue(double value) {
  value_ = clamp(value);
  // The lower bound is tested first, so with equal bounds the status is dismissed.
  if (value_ == lowerBound_) {
    status_ = AnimationStatus::dismissed;
  } else if (value_ == upperBound_) {
    status_ = AnimationStatus::completed;
  } else {
    // Between the bounds the status comes only from direction_. For example, setValue(0.5) after
    // reverse() leaves the status as reverse even though nothing runs.
    status_ =
        direction_ == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse;
  }
}

void AnimationController::setValue(double value) {
  // Keeps the controller alive while listeners run. Stopping first prevents a pending tick from
  // overwriting the new value.
  auto keep = weak_from_this().lock();
  stop();
  internalSetValue(value);
  listeners_.notify();
  checkStatusChanged();
}

double AnimationController::velocity() const {
  // lastElapsed_ exists only while a run is installed, so velocity() is 0 before the first start
  // and after any stop.
  if (!isAnimating() || !simulation_ || !lastElapsed_) return 0;
  return simulation_->dx(toSeconds(*lastElapsed_));
}

Future<void> AnimationController::forward(std::optional<double> from) {
  direction_ = Direction::forward;
  // The direction is set before setValue, so a mid-range starting value already reports the new
  // direction.
  if (from) setValue(*from);
  return animateToInternal(upperBound_, std::nullopt, nullptr);
}

Future<void> AnimationController::reverse(std::optional<double> from) {
  direction_ = Direction::reverse;
  if (from) setValue(*from);
  return animateToInternal(lowerBound_, std::nullopt, nullptr);
}

Future<void> AnimationController::animateTo(double target, std::optional<Duration> duration,
                                            CurvePtr curve) {
  direction_ = Direction::forward;
  return animateToInternal(target, duration, std::move(curve));
}

Future<void> AnimationController::animateBack(double target, std::optional<Duration> duration,
                                              CurvePtr curve) {
  direction_ = Direction::reverse;
  return animateToInternal(target, duration, std::move(curve));
}

Future<void> AnimationController::animateToInternal(double target, std::optional<Duration> duration,
                                                    CurvePtr curve) {
  assert(!disposed_ && "animating a disposed AnimationController");
  auto keep = weak_from_this().lock();
  Duration runTime{0};
  if (!duration) {
    // The remaining share of the full run in this direction.
    const double range = upperBound_ - lowerBound_;
    // Example: bounds 0 to 1, value 0.25, target 1 and a 400 ms duration give remaining 0.75, so
    // the run takes 300 ms. A reverse run uses reverseDuration_ when it is set.
    const double remaining =
        std::isfinite(range) && range > 0 ? std::abs(target - value_) / range : 1.0;
    const std::optional<Duration> full =
        direction_ == Direction::reverse && reverseDuration_ ? reverseDuration_ : duration_;
    assert(full && "an AnimationController needs a duration to animate without one");
    runTime = Duration(std::llround(double(full.value_or(Duration(0)).count()) * remaining));
  } else if (target != value_) {
    runTime = *duration;
  }
  stop();
  // The end status comes from direction_, not from the value. For example, animateTo(0.5) with no
  // time to run reports completed at 0.5.
  if (runTime.count() <= 0) {
    // Nothing to animate: jump to the target and report the end state.
    if (value_ != target) {
      value_ = clamp(target);
      listeners_.notify();
    }
    status_ =
        direction_ == Direction::forward ? AnimationStatus::completed : AnimationStatus::dismissed;
    checkStatusChanged();
    // Returns a ready future only when a TaskRunner is current; otherwise it returns a
    // default-constructed Future.
    return TaskRunner::current() ? Future<void>::ready() : Future<void>();
  }
  return startSimulation(std::make_unique<InterpolationSimulation>(
      value_, target, runTime, curve ? std::move(curve) : Curves::linear));
}

Future<void> AnimationController::repeat(std::optional<double> min, std::optional<double> max,
                                         bool reverse, std::optional<Duration> period) {
  const double lo = min.value_or(lowerBound_);
  const double hi = max.value_or(upperBound_);
  // The period defaults to the controller's duration, not to reverseDuration_.
  const std::optional<Duration> pass = period ? period : duration_;
  assert(pass && "repeat needs a period or a duration");
  assert(hi >= lo && lo >= lowerBound_ && hi <= upperBound_ && "repeat stays within the bounds");
  stop();
  return startSimulation(
      std::make_unique<RepeatingSimulation>(value_, lo, hi, reverse, *pass, [this](bool reversing) {
        setDirection(reversing ? Direction::reverse : Direction::forward);
      }));
}

Future<void> AnimationController::fling(double velocity) {
  constexpr double kFlingDistanceTolerance = 0.01;
  direction_ = velocity < 0 ? Direction::reverse : Direction::forward;
  // The target lies 0.01 beyond the bound in the direction of travel, so the clamped value can
  // settle exactly on the bound. For example, velocity -2 aims at lowerBound - 0.01, and a
  // velocity of 0 counts as forward.
  const double target =
      velocity < 0 ? lowerBound_ - kFlingDistanceTolerance : upperBound_ + kFlingDistanceTolerance;
  auto simulation = std::make_unique<SpringSimulation>(
      SpringDescription::withDampingRatio(1, 500, 1), value_, target, velocity,
      Tolerance{.distance = kFlingDistanceTolerance,
                .velocity = std::numeric_limits<double>::infinity()});
  // The spring was built from the current value before stop(), which leaves value_ unchanged.
  stop();
  return startSimulation(std::move(simulation));
}

Future<void> AnimationController::animateWith(std::unique_ptr<Simulation> simulation) {
  stop();
  // Because the direction is forced forward, the run's end is reported as completed whatever value
  // it stops at.
  direction_ = Direction::forward;
  return startSimulation(std::move(simulation));
}

Future<void> AnimationController::startSimulation(std::unique_ptr<Simulation> simulation) {
  assert(!disposed_ && "animating a disposed AnimationController");
  auto keep = weak_from_this().lock();
  simulation_ = std::move(simulation);
  // Zero elapsed time lets velocity() read the simulation at its start before the first frame
  // arrives.
  lastElapsed_ = Duration(0);
  // Value listeners are not told about this first sample; the first tick notifies them.
  value_ = clamp(simulation_->x(0));
  // The ticker starts before the status is reported, so isAnimating() is already true when
  // listeners hear forward or reverse.
  Future<void> done = ticker_->start();
  status_ = direction_ == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse;
  checkStatusChanged();
  return done;
}

void AnimationController::stop(bool canceled) {
  simulation_.reset();
  lastElapsed_.reset();
  // The flag passes through to the ticker; a cancelled run's future never completes.
  if (ticker_) ticker_->stop(canceled);
}

void AnimationController::tick(Duration elapsed) {
  auto keep = weak_from_this().lock();  // a listener may drop the last owner
  lastElapsed_ = elapsed;
  const double seconds = toSeconds(elapsed);
  assert(seconds >= 0);
  // Order within a step: sample, then mark the end status and stop(false) if the run is done, then
  // notify value listeners, then status listeners.
  value_ = clamp(simulation_->x(seconds));
  if (simulation_->isDone(seconds)) {
    status_ =
        direction_ == Direction::forward ? AnimationStatus::completed : AnimationStatus::dismissed;
    // stop(false) is not a cancellation, so the run's future can complete.
    stop(false);
  }
  listeners_.notify();
  checkStatusChanged();
}

void AnimationController::setDirection(Direction direction) {
  direction_ = direction;
  // The status comes from the direction alone, even when the sample sits exactly at min or max.
  status_ = direction_ == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse;
  checkStatusChanged();
}

void AnimationController::checkStatusChanged() {
  // Repeated checks with an unchanged status notify nobody.
  if (status_ == lastReportedStatus_) return;
  lastReportedStatus_ = status_;
  statusListeners_.notify(status_);
}

void AnimationController::dispose() {
  // Safe to call more than once. The ticker is stopped before it is released, and the listener
  // lists are cleared so nothing is called afterwards.
  if (disposed_) return;
  stop();
  disposed_ = true;
  ticker_.reset();
  listeners_.clear();
  statusListeners_.clear();
}

}  // namespace ui
