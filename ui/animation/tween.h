#pragma once

#include <cassert>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "ui/animation/animation.h"
#include "ui/animation/curves.h"
#include "ui/foundation/lerp.h"

namespace ui {

template <class T>
class Animatable;
// Animatables are immutable once shared.
template <class T>
using AnimatablePtr = std::shared_ptr<const Animatable<T>>;

// Maps a double (usually an animation's value) to a T.
template <class T>
class Animatable {
 public:
  virtual ~Animatable() = default;
  // The value at `t`.
  virtual T transform(double t) const = 0;
  // A shared copy of this animatable.
  virtual AnimatablePtr<T> clone() const = 0;

  // The value for the current value of `animation`.
  T evaluate(const Animation<double>& animation) const { return transform(animation.value()); }
  // An animation whose value is this animatable applied to `parent`'s value.
  AnimationPtr<T> animate(AnimationPtr<double> parent) const;
  // An animatable that applies `inner` first and then this one.
  AnimatablePtr<T> chain(AnimatablePtr<double> inner) const;
};

// A linear interpolation from `begin` (at 0) to `end` (at 1), through the ui::lerp overload of
// T (double, Color, Offset, Size, Rect, Alignment, EdgeInsets, BorderRadius, Radius).
template <class T>
class Tween : public Animatable<T> {
 public:
  Tween() = default;
  Tween(T begin, T end) : begin(std::move(begin)), end(std::move(end)) {}

  // The value at `t`, between begin and end; subclasses may interpolate differently.
  virtual T lerp(double t) const { return ui::lerp(begin, end, t); }
  T transform(double t) const override {
    if (t == 0) return begin;
    if (t == 1) return end;
    return lerp(t);
  }
  AnimatablePtr<T> clone() const override { return std::make_shared<Tween>(*this); }

  T begin{};
  T end{};
};

using ColorTween = Tween<Color>;
using OffsetTween = Tween<Offset>;
using SizeTween = Tween<Size>;
using RectTween = Tween<Rect>;
using AlignmentTween = Tween<Alignment>;
using EdgeInsetsTween = Tween<EdgeInsets>;
using BorderRadiusTween = Tween<BorderRadius>;

// An integer tween that rounds to the nearest integer.
class IntTween final : public Tween<int> {
 public:
  using Tween<int>::Tween;
  int lerp(double t) const override { return int(std::round(begin + (end - begin) * t)); }
  AnimatablePtr<int> clone() const override { return std::make_shared<IntTween>(*this); }
};

// The same value everywhere.
template <class T>
class ConstantTween final : public Tween<T> {
 public:
  explicit ConstantTween(T value) : Tween<T>(value, value) {}
  T lerp(double) const override { return this->begin; }
  AnimatablePtr<T> clone() const override { return std::make_shared<ConstantTween>(*this); }
};

// A curve as an animatable: t to curve(t).
class CurveTween final : public Animatable<double> {
 public:
  explicit CurveTween(CurvePtr curve) : curve_(std::move(curve)) {
    assert(curve_ && "a curve tween needs a curve");
  }
  double transform(double t) const override { return curve_->transform(t); }
  AnimatablePtr<double> clone() const override { return std::make_shared<CurveTween>(*this); }
  const CurvePtr& curve() const { return curve_; }

 private:
  CurvePtr curve_;
};

// One stage of a TweenSequence: its animatable and its share of the time.
template <class T>
struct TweenSequenceItem {
  AnimatablePtr<T> tween;
  double weight = 1;
};

// Several animatables one after another, each over a share of [0, 1] in proportion to its
// weight, and each seeing its own share as 0 to 1.
template <class T>
class TweenSequence final : public Animatable<T> {
 public:
  explicit TweenSequence(std::vector<TweenSequenceItem<T>> items) : items_(std::move(items)) {
    assert(!items_.empty() && "a tween sequence needs at least one item");
    double total = 0;
    for (const auto& item : items_) {
      assert(item.tween && item.weight > 0 && "each item needs a tween and a positive weight");
      total += item.weight;
    }
    double start = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const double end = i + 1 == items_.size() ? 1.0 : start + items_[i].weight / total;
      bounds_.emplace_back(start, end);
      start = end;
    }
  }

  T transform(double t) const override {
    assert(t >= 0 && t <= 1 && "a tween sequence takes t in [0, 1]");
    std::size_t index = items_.size() - 1;
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) {
      if (t < bounds_[i].second) {
        index = i;
        break;
      }
    }
    const auto [start, end] = bounds_[index];
    const double local = end > start ? (t - start) / (end - start) : 1.0;
    return items_[index].tween->transform(local);
  }
  AnimatablePtr<T> clone() const override { return std::make_shared<TweenSequence>(*this); }

 private:
  std::vector<TweenSequenceItem<T>> items_;
  std::vector<std::pair<double, double>> bounds_;
};

// The value of an animatable for a parent animation's value; status and listeners are the
// parent's.
template <class T>
class AnimatedEvaluation final : public Animation<T> {
 public:
  AnimatedEvaluation(AnimationPtr<double> parent, AnimatablePtr<T> animatable)
      : parent_(std::move(parent)), animatable_(std::move(animatable)) {
    assert(parent_ && animatable_);
  }
  T value() const override { return animatable_->evaluate(*parent_); }
  AnimationStatus status() const override { return parent_->status(); }
  Subscription addListener(std::function<void()> listener) override {
    return parent_->addListener(std::move(listener));
  }
  Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override {
    return parent_->addStatusListener(std::move(listener));
  }

 private:
  AnimationPtr<double> parent_;
  AnimatablePtr<T> animatable_;
};

namespace detail {

template <class T>
class ChainedEvaluation final : public Animatable<T> {
 public:
  ChainedEvaluation(AnimatablePtr<double> inner, AnimatablePtr<T> outer)
      : inner_(std::move(inner)), outer_(std::move(outer)) {}
  T transform(double t) const override { return outer_->transform(inner_->transform(t)); }
  AnimatablePtr<T> clone() const override { return std::make_shared<ChainedEvaluation>(*this); }

 private:
  AnimatablePtr<double> inner_;
  AnimatablePtr<T> outer_;
};

}  // namespace detail

template <class T>
AnimationPtr<T> Animatable<T>::animate(AnimationPtr<double> parent) const {
  return std::make_shared<AnimatedEvaluation<T>>(std::move(parent), clone());
}

template <class T>
AnimatablePtr<T> Animatable<T>::chain(AnimatablePtr<double> inner) const {
  return std::make_shared<detail::ChainedEvaluation<T>>(std::move(inner), clone());
}

}  // namespace ui
