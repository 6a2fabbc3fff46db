#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "ui/animation/curves.h"
#include "ui/foundation/change_notifier.h"
#include "ui/foundation/subscription.h"

namespace ui {

// Where an animation stands: at its start, running towards its end, running back, or at its end.
enum class AnimationStatus { dismissed, forward, reverse, completed };

std::ostream& operator<<(std::ostream& os, AnimationStatus status);

// A value of type T that changes over time, with a status. Value listeners hear every change of
// the value; status listeners hear every change of the status.
template <class T>
class Animation : public ValueListenable<T> {
 public:
  virtual AnimationStatus status() const = 0;
  // Calls `listener` with the new status after each change of status, until the handle goes.
  virtual Subscription addStatusListener(std::function<void(AnimationStatus)> listener) = 0;

  bool isDismissed() const { return status() == AnimationStatus::dismissed; }
  bool isCompleted() const { return status() == AnimationStatus::completed; }
  bool isAnimating() const {
    return status() == AnimationStatus::forward || status() == AnimationStatus::reverse;
  }
  bool isForwardOrCompleted() const {
    return status() == AnimationStatus::forward || status() == AnimationStatus::completed;
  }
};

// Animations are shared between the widgets that listen to them.
template <class T>
using AnimationPtr = std::shared_ptr<Animation<T>>;

// An animation that never moves.
template <class T>
class AlwaysStoppedAnimation final : public Animation<T> {
 public:
  explicit AlwaysStoppedAnimation(T value, AnimationStatus status = AnimationStatus::forward)
      : value_(std::move(value)), status_(status) {}
  static AnimationPtr<T> make(T value) {
    return std::make_shared<AlwaysStoppedAnimation>(std::move(value));
  }

  T value() const override { return value_; }
  AnimationStatus status() const override { return status_; }
  Subscription addListener(std::function<void()>) override { return {}; }
  Subscription addStatusListener(std::function<void(AnimationStatus)>) override { return {}; }

 private:
  T value_;
  AnimationStatus status_;
};

// 1 - parent, with the parent's status mirrored (forward becomes reverse, completed dismissed).
class ReverseAnimation final : public Animation<double> {
 public:
  explicit ReverseAnimation(AnimationPtr<double> parent);

  double value() const override { return 1 - parent_->value(); }
  AnimationStatus status() const override;
  Subscription addListener(std::function<void()> listener) override {
    return parent_->addListener(std::move(listener));
  }
  Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override;
  const AnimationPtr<double>& parent() const { return parent_; }

 private:
  AnimationPtr<double> parent_;
};

// The parent's value through a curve. While the parent runs in reverse, `reverseCurve` (if set)
// is used instead, and the curve chosen when a run starts stays until the parent stops at
// either end, so a run that turns round midway does not jump.
class CurvedAnimation final : public Animation<double> {
 public:
  struct Args {
    AnimationPtr<double> parent;
    CurvePtr curve;
    CurvePtr reverseCurve;  // optional
  };
  explicit CurvedAnimation(Args args);
  static AnimationPtr<double> make(Args args) {
    return std::make_shared<CurvedAnimation>(std::move(args));
  }

  double value() const override;
  AnimationStatus status() const override { return parent_->status(); }
  Subscription addListener(std::function<void()> listener) override {
    return parent_->addListener(std::move(listener));
  }
  Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override {
    return parent_->addStatusListener(std::move(listener));
  }

  const AnimationPtr<double>& parent() const { return parent_; }
  const CurvePtr& curve() const { return curve_; }
  void setCurve(CurvePtr curve);
  const CurvePtr& reverseCurve() const { return reverseCurve_; }
  void setReverseCurve(CurvePtr curve) { reverseCurve_ = std::move(curve); }

 private:
  void updateCurveDirection(AnimationStatus status);

  AnimationPtr<double> parent_;
  CurvePtr curve_;
  CurvePtr reverseCurve_;
  std::optional<AnimationStatus> curveDirection_;
  Subscription parentStatus_;
};

}  // namespace ui
