#pragma once

#include "ui/animation/physics/simulation.h"

namespace ui {

// A damped spring: the mass on it, its stiffness and its damping coefficient.
struct SpringDescription {
  double mass = 1;
  double stiffness = 100;
  double damping = 10;

  // A spring whose damping is `ratio` times critical damping (1 is critical, below 1 bounces).
  static SpringDescription withDampingRatio(double mass, double stiffness, double ratio = 1.0);
};

// A mass on a spring moving from `start` towards rest at `end`, starting with `velocity`. Done
// once both the distance to `end` and the velocity are within the tolerance.
class SpringSimulation : public Simulation {
 public:
  SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                   Tolerance tolerance = {});

  double x(double time) const override;
  double dx(double time) const override;
  bool isDone(double time) const override;

  double end() const { return end_; }

 private:
  // Offset from `end` at `time`, and its derivative, by the kind of damping.
  double offset(double time) const;
  double velocity(double time) const;

  enum class Kind { critical, overDamped, underDamped };
  Kind kind_;
  double end_;
  double r1_ = 0;  // decay rates (critical and overdamped), or the decay of the envelope
  double r2_ = 0;  // second rate (overdamped), or the angular frequency (underdamped)
  double c1_ = 0;
  double c2_ = 0;
};

// A spring for a scroll position returning to an edge: exactly at `end` once done, so the
// position settles on the edge rather than within the tolerance of it.
class ScrollSpringSimulation final : public SpringSimulation {
 public:
  using SpringSimulation::SpringSimulation;
  double x(double time) const override;
};

}  // namespace ui
