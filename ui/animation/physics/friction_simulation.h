#pragma once

#include "ui/animation/physics/simulation.h"

namespace ui {

// Motion slowed by friction proportional to velocity: each second the velocity is multiplied by
// `drag` (0 < drag < 1). Done once the speed drops below the tolerance's velocity.
class FrictionSimulation final : public Simulation {
 public:
  FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance = {});

  double x(double time) const override;
  double dx(double time) const override;
  bool isDone(double time) const override;

  // Where the motion comes to rest.
  double finalX() const;
  // When the motion reaches `x`, or infinity if it never does.
  double timeAtX(double x) const;

 private:
  double drag_;
  double dragLog_;
  double position_;
  double velocity_;
};

}  // namespace ui
