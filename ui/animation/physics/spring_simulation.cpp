/*
 * Solves the damped spring in closed form: the constructor picks critical, overdamped or
 * underdamped motion from the discriminant and fits the two constants to the start offset and
 * velocity once, and offset and velocity then evaluate that solution at any time;
 * ScrollSpringSimulation snaps the position onto its end once settled.
 */
#include "ui/animation/physics/spring_simulation.h"

#include <cmath>

namespace ui {

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
  // Critical damping is 2·√(mk): with mass 0.5, stiffness 100 and ratio 1.1 the damping is
  // 1.1·2·√50 ≈ 15.56.
  return {mass, stiffness, ratio * 2 * std::sqrt(mass * stiffness)};
}

// The offset d(t) from the rest position solves m·d'' + c·d' + k·d = 0 with d(0) = start - end
// and d'(0) = velocity. The discriminant c² - 4mk picks the form of the solution.
SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end,
                                   double velocity, Tolerance tolerance)
    : Simulation(tolerance), end_(end) {
  const double d = start - end;
  const double v = velocity;
  const double m = spring.mass;
  const double c = spring.damping;
  const double k = spring.stiffness;
  const double discriminant = c * c - 4 * m * k;
  if (discriminant == 0) {
    // d(t) = (c1 + c2·t)·e^(r·t)
    kind_ = Kind::critical;
    r1_ = -c / (2 * m);
    c1_ = d;
    // From d'(0) = c2 + r·c1 = v.
    c2_ = v - r1_ * d;
  } else if (discriminant > 0) {
    // d(t) = c1·e^(r1·t) + c2·e^(r2·t)
    kind_ = Kind::overDamped;
    r1_ = (-c - std::sqrt(discriminant)) / (2 * m);
    r2_ = (-c + std::sqrt(discriminant)) / (2 * m);
    // From d(0) = c1 + c2 and d'(0) = r1·c1 + r2·c2 = v, solved for c2 first.
    c2_ = (v - r1_ * d) / (r2_ - r1_);
    c1_ = d - c2_;
  } else {
    // d(t) = e^(r·t)·(c1·cos(w·t) + c2·sin(w·t))
    kind_ = Kind::underDamped;
    r1_ = -c / (2 * m);
    r2_ = std::sqrt(4 * m * k - c * c) / (2 * m);
    c1_ = d;
    // At t = 0 the sine term vanishes, so d'(0) = r1·c1 + w·c2 = v gives c2.
    c2_ = (v - r1_ * d) / r2_;
  }
}

double SpringSimulation::offset(double t) const {
  switch (kind_) {
    case Kind::critical:
      return (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::overDamped:
      return c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::underDamped:
      return std::exp(r1_ * t) * (c1_ * std::cos(r2_ * t) + c2_ * std::sin(r2_ * t));
  }
  return 0;
}

double SpringSimulation::velocity(double t) const {
  switch (kind_) {
    case Kind::critical:
      return std::exp(r1_ * t) * (c2_ + r1_ * (c1_ + c2_ * t));
    case Kind::overDamped:
      return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::underDamped: {
      const double w = r2_;
      return std::exp(r1_ * t) *
             ((c2_ * w + r1_ * c1_) * std::cos(w * t) + (r1_ * c2_ - c1_ * w) * std::sin(w * t));
    }
  }
  return 0;
}

double SpringSimulation::x(double time) const { return end_ + offset(time); }

double SpringSimulation::dx(double time) const { return velocity(time); }

bool SpringSimulation::isDone(double time) const {
  // Both must hold: a bouncing spring passes through zero offset at full speed, which does not
  // count as settled.
  return nearZero(offset(time), tolerance().distance) &&
         nearZero(velocity(time), tolerance().velocity);
}

double ScrollSpringSimulation::x(double time) const {
  return isDone(time) ? end() : SpringSimulation::x(time);
}

}  // namespace ui
