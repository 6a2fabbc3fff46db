/*
 * Curve::transform checks that t lies in [0, 1] and returns the two ends exactly, passing only
 * interior t to each subclass's transformInternal. Cubic numerically inverts the x coordinate of a
 * Bézier and returns the matching y. Interval, Threshold, SawTooth and FlippedCurve remap t before
 * or after another curve, or in place of one. The elastic and bounce curves are closed-form
 * formulas. flipped() relies on shared_from_this, so a Curve must be owned by a shared_ptr.
 */
#include "ui/animation/curves.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace ui {

double Curve::transform(double t) const {
  assert(t >= 0 && t <= 1 && "a curve takes t in [0, 1]");
  // Because the ends return early, subclasses only ever see 0 < t < 1.
  if (t == 0 || t == 1) return t;
  return transformInternal(t);
}

// shared_from_this only works for a curve already owned by a shared_ptr; otherwise it throws
// std::bad_weak_ptr.
CurvePtr Curve::flipped() const { return std::make_shared<FlippedCurve>(shared_from_this()); }

// Cubic ---------------------------------------------------------------------------------------

namespace {

// One coordinate of the Bézier at parameter m, for control values p1 and p2 (ends at 0 and 1).
double bezier(double p1, double p2, double m) {
  const double n = 1 - m;
  // Cubic Bernstein form with the end points fixed at 0 and 1. For example, p1 0, p2 1 and m 0.5
  // give 0.375 + 0.125 = 0.5.
  return 3 * p1 * n * n * m + 3 * p2 * n * m * m + m * m * m;
}

double bezierSlope(double p1, double p2, double m) {
  const double n = 1 - m;
  // Derivative of bezier() with respect to m, used as the Newton slope.
  return 3 * p1 * n * n + 6 * (p2 - p1) * n * m + 3 * (1 - p2) * m * m;
}

}  // namespace

CurvePtr Cubic::make(double a, double b, double c, double d) {
  return std::make_shared<Cubic>(a, b, c, d);
}

double Cubic::transformInternal(double t) const {
  // Find the parameter m whose x is t, then return its y. The x coordinate rises monotonically
  // for control x values in [0, 1], so a bracketing Newton iteration converges quickly; steps
  // that would leave the bracket fall back to bisection.
  double lo = 0;
  double hi = 1;
  double m = t;
  for (int i = 0; i < 64; ++i) {
    // a_ and c_ feed the x coordinate; b_ and d_ feed the returned y.
    const double x = bezier(a_, c_, m) - t;
    // Stops at an error below 1e-12, or after 64 steps at most.
    if (std::abs(x) < 1e-12) break;
    if (x < 0) {
      lo = m;
    } else {
      hi = m;
    }
    const double slope = bezierSlope(a_, c_, m);
    // A near-flat slope, or a Newton step that lands outside the bracket, falls back to the
    // bracket's midpoint, so m always stays between lo and hi.
    double next = slope > 1e-9 ? m - x / slope : (lo + hi) / 2;
    if (next <= lo || next >= hi) next = (lo + hi) / 2;
    m = next;
  }
  return bezier(b_, d_, m);
}

// Interval, Threshold, SawTooth, FlippedCurve --------------------------------------------------

Interval::Interval(double begin, double end, CurvePtr curve)
    : begin_(begin), end_(end), curve_(std::move(curve)) {
  assert(begin >= 0 && begin <= 1 && end >= 0 && end <= 1 && end >= begin &&
         "an interval lies inside [0, 1]");
}

CurvePtr Interval::make(double begin, double end, CurvePtr curve) {
  return std::make_shared<Interval>(begin, end, std::move(curve));
}

double Interval::transformInternal(double t) const {
  // A zero-width interval is a step: 0 before begin_ and 1 from begin_ on.
  if (end_ == begin_) return t < begin_ ? 0 : 1;
  // Example: begin 0.25, end 0.75 and t 0.5 map to 0.5. Any t outside the interval maps to 0 or 1.
  t = std::clamp((t - begin_) / (end_ - begin_), 0.0, 1.0);
  if (t == 0 || t == 1) return t;
  // Without a curve the interval is linear.
  return curve_ ? curve_->transform(t) : t;
}

Threshold::Threshold(double threshold) : threshold_(threshold) {
  assert(threshold >= 0 && threshold <= 1 && "a threshold lies inside [0, 1]");
}

CurvePtr Threshold::make(double threshold) { return std::make_shared<Threshold>(threshold); }

double Threshold::transformInternal(double t) const { return t < threshold_ ? 0 : 1; }

SawTooth::SawTooth(int count) : count_(count) {
  assert(count > 0 && "a saw tooth has at least one tooth");
}

CurvePtr SawTooth::make(int count) { return std::make_shared<SawTooth>(count); }

double SawTooth::transformInternal(double t) const {
  // Example: count 3 and t 0.5 give 1.5, so the result is 0.5. At t = 1/3 the tooth restarts at 0.
  t *= count_;
  return t - std::trunc(t);
}

FlippedCurve::FlippedCurve(CurvePtr curve) : curve_(std::move(curve)) {
  assert(curve_ && "a flipped curve needs a curve");
}

// Mirrors the curve through the centre point (0.5, 0.5).
double FlippedCurve::transformInternal(double t) const { return 1 - curve_->transform(1 - t); }

// Elastic --------------------------------------------------------------------------------------

double ElasticInCurve::transformInternal(double t) const {
  // The quarter-period shift makes the formula give exactly 1 at t = 1, and the ElasticOut formula
  // give 0 at t = 0.
  const double s = period_ / 4;
  t = t - 1;
  return -std::pow(2, 10 * t) * std::sin((t - s) * 2 * std::numbers::pi / period_);
}

double ElasticOutCurve::transformInternal(double t) const {
  const double s = period_ / 4;
  return std::pow(2, -10 * t) * std::sin((t - s) * 2 * std::numbers::pi / period_) + 1;
}

double ElasticInOutCurve::transformInternal(double t) const {
  const double s = period_ / 4;
  // t is stretched to [-1, 1]. The negative half follows elastic-in scaled by half, and the
  // positive half follows elastic-out scaled by half and raised by 0.5.
  t = 2 * t - 1;
  const double wave = std::sin((t - s) * 2 * std::numbers::pi / period_);
  if (t < 0) return -0.5 * std::pow(2, 10 * t) * wave;
  return std::pow(2, -10 * t) * wave * 0.5 + 1;
}

// Decelerate and bounce ------------------------------------------------------------------------

namespace detail {

double DecelerateCurve::transformInternal(double t) const {
  t = 1 - t;
  // Example: t 0.5 gives 0.75.
  return 1 - t * t;
}

namespace {

// Four parabolic arcs of decreasing height, the last landing at 1.
double bounce(double t) {
  // k is 2.75 squared, so the first arc reaches exactly 1 at t = 1/2.75. The last arc also ends at
  // 1: 0.015625 + 0.984375.
  constexpr double k = 7.5625;
  if (t < 1 / 2.75) return k * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return k * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return k * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return k * t * t + 0.984375;
}

}  // namespace

double BounceInCurve::transformInternal(double t) const { return 1 - bounce(1 - t); }

double BounceOutCurve::transformInternal(double t) const { return bounce(t); }

double BounceInOutCurve::transformInternal(double t) const {
  // Each half runs the bounce at double speed and half height; the first half is mirrored to form
  // a bounce-in.
  if (t < 0.5) return (1 - bounce(1 - t * 2)) * 0.5;
  return bounce(t * 2 - 1) * 0.5 + 0.5;
}

}  // namespace detail

}  // namespace ui
