#pragma once

#include <memory>

namespace ui {

class Curve;
// Curves are immutable and shared.
using CurvePtr = std::shared_ptr<const Curve>;

// An easing function: maps the fraction t of an animation's time, in [0, 1], to the fraction of
// its value change. Every curve maps 0 to 0 and 1 to 1; in between it may overshoot.
class Curve : public std::enable_shared_from_this<Curve> {
 public:
  virtual ~Curve() = default;
  // The curve at `t` (asserted to lie in [0, 1]).
  double transform(double t) const;
  // This curve mirrored: flipped(t) = 1 - curve(1 - t). The curve must be owned by a CurvePtr.
  CurvePtr flipped() const;

 protected:
  // The curve strictly between 0 and 1.
  virtual double transformInternal(double t) const = 0;
};

// A cubic Bézier from (0, 0) to (1, 1) with control points (a, b) and (c, d), as in CSS.
class Cubic final : public Curve {
 public:
  constexpr Cubic(double a, double b, double c, double d) : a_(a), b_(b), c_(c), d_(d) {}
  static CurvePtr make(double a, double b, double c, double d);
  double a() const { return a_; }
  double b() const { return b_; }
  double c() const { return c_; }
  double d() const { return d_; }

 protected:
  double transformInternal(double t) const override;

 private:
  double a_, b_, c_, d_;
};

// Zero before `begin`, one after `end`, and `curve` stretched over the interval between.
class Interval final : public Curve {
 public:
  Interval(double begin, double end, CurvePtr curve = nullptr);
  static CurvePtr make(double begin, double end, CurvePtr curve = nullptr);

 protected:
  double transformInternal(double t) const override;

 private:
  double begin_, end_;
  CurvePtr curve_;  // null is linear
};

// Zero before `threshold`, one from it on.
class Threshold final : public Curve {
 public:
  explicit Threshold(double threshold);
  static CurvePtr make(double threshold);

 protected:
  double transformInternal(double t) const override;

 private:
  double threshold_;
};

// `count` linear ramps from 0 to 1 in a row.
class SawTooth final : public Curve {
 public:
  explicit SawTooth(int count);
  static CurvePtr make(int count);

 protected:
  double transformInternal(double t) const override;

 private:
  int count_;
};

// A curve run backwards: 1 - curve(1 - t).
class FlippedCurve final : public Curve {
 public:
  explicit FlippedCurve(CurvePtr curve);

 protected:
  double transformInternal(double t) const override;

 private:
  CurvePtr curve_;
};

// A sine wave that decays in over time and overshoots; `period` is the oscillation length.
class ElasticInCurve final : public Curve {
 public:
  explicit ElasticInCurve(double period = 0.4) : period_(period) {}

 protected:
  double transformInternal(double t) const override;

 private:
  double period_;
};

// A sine wave that overshoots and decays out; `period` is the oscillation length.
class ElasticOutCurve final : public Curve {
 public:
  explicit ElasticOutCurve(double period = 0.4) : period_(period) {}

 protected:
  double transformInternal(double t) const override;

 private:
  double period_;
};

// ElasticIn for the first half and ElasticOut for the second.
class ElasticInOutCurve final : public Curve {
 public:
  explicit ElasticInOutCurve(double period = 0.4) : period_(period) {}

 protected:
  double transformInternal(double t) const override;

 private:
  double period_;
};

namespace detail {

class LinearCurve final : public Curve {
 protected:
  double transformInternal(double t) const override { return t; }
};

class DecelerateCurve final : public Curve {
 protected:
  double transformInternal(double t) const override;
};

class BounceInCurve final : public Curve {
 protected:
  double transformInternal(double t) const override;
};

class BounceOutCurve final : public Curve {
 protected:
  double transformInternal(double t) const override;
};

class BounceInOutCurve final : public Curve {
 protected:
  double transformInternal(double t) const override;
};

}  // namespace detail

// The common curves, shared. Inline so that they are ready before any later static that uses
// them.
struct Curves {
  static inline const CurvePtr linear = std::make_shared<detail::LinearCurve>();
  // Starts fast and slows down: 1 - (1 - t)².
  static inline const CurvePtr decelerate = std::make_shared<detail::DecelerateCurve>();
  static inline const CurvePtr ease = Cubic::make(0.25, 0.1, 0.25, 1.0);
  static inline const CurvePtr easeIn = Cubic::make(0.42, 0.0, 1.0, 1.0);
  static inline const CurvePtr easeOut = Cubic::make(0.0, 0.0, 0.58, 1.0);
  static inline const CurvePtr easeInOut = Cubic::make(0.42, 0.0, 0.58, 1.0);
  static inline const CurvePtr easeInCubic = Cubic::make(0.55, 0.055, 0.675, 0.19);
  static inline const CurvePtr easeOutCubic = Cubic::make(0.215, 0.61, 0.355, 1.0);
  static inline const CurvePtr easeInOutCubic = Cubic::make(0.645, 0.045, 0.355, 1.0);
  static inline const CurvePtr fastOutSlowIn = Cubic::make(0.4, 0.0, 0.2, 1.0);
  static inline const CurvePtr fastLinearToSlowEaseIn = Cubic::make(0.18, 1.0, 0.04, 1.0);
  static inline const CurvePtr easeInToLinear = Cubic::make(0.67, 0.03, 0.65, 0.09);
  static inline const CurvePtr linearToEaseOut = Cubic::make(0.35, 0.91, 0.33, 0.97);
  static inline const CurvePtr bounceIn = std::make_shared<detail::BounceInCurve>();
  static inline const CurvePtr bounceOut = std::make_shared<detail::BounceOutCurve>();
  static inline const CurvePtr bounceInOut = std::make_shared<detail::BounceInOutCurve>();
  static inline const CurvePtr elasticIn = std::make_shared<ElasticInCurve>();
  static inline const CurvePtr elasticOut = std::make_shared<ElasticOutCurve>();
  static inline const CurvePtr elasticInOut = std::make_shared<ElasticInOutCurve>();
};

}  // namespace ui
