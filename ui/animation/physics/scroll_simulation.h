#pragma once

#include <memory>

#include "ui/animation/physics/friction_simulation.h"
#include "ui/animation/physics/simulation.h"
#include "ui/animation/physics/spring_simulation.h"

namespace ui {

// The tolerance a scroll position settles with at a device pixel ratio: within one physical
// pixel, and slower than one physical pixel per 50 ms.
Tolerance scrollTolerance(double devicePixelRatio);

// The iOS fling: friction inside [leadingExtent, trailingExtent]; past an edge, or on reaching
// one with speed left, a spring that brings the position back onto the edge.
class BouncingScrollSimulation final : public Simulation {
 public:
  // Drag of the friction phase: the velocity kept after one second.
  static constexpr double kDrag = 0.135;
  // The most speed a fling carries into the edge spring.
  static constexpr double kMaxSpringTransferVelocity = 5000;

  struct Args {
    SpringDescription spring;
    double position = 0;
    double velocity = 0;
    double leadingExtent = 0;
    double trailingExtent = 0;
    Tolerance tolerance;
  };
  explicit BouncingScrollSimulation(Args args);

  double x(double time) const override;
  double dx(double time) const override;
  bool isDone(double time) const override;

 private:
  // The phase active at `time` and the time it started at.
  const Simulation& phaseAt(double time, double& phaseStart) const;

  std::unique_ptr<FrictionSimulation> friction_;
  std::unique_ptr<ScrollSpringSimulation> spring_;
  double springTime_;  // -infinity: spring from the start; +infinity: never
};

// The spring BouncingScrollPhysics returns to an edge with.
inline SpringDescription bouncingScrollSpring() {
  return SpringDescription::withDampingRatio(0.5, 100, 1.1);
}

}  // namespace ui
