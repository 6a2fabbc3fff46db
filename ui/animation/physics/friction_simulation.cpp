/*
 * Friction motion in closed form: x and dx evaluate v0·drag^t and its integral directly at any
 * time, finalX takes the limit as time grows, and timeAtX inverts the position formula to find
 * when a given point is crossed.
 */
#include "ui/animation/physics/friction_simulation.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace ui {

FrictionSimulation::FrictionSimulation(double drag, double position, double velocity,
                                       Tolerance tolerance)
    : Simulation(tolerance),
      drag_(drag),
      dragLog_(std::log(drag)),
      position_(position),
      velocity_(velocity) {
  assert(drag > 0 && drag < 1 && "drag is a fraction kept per second");
}

// v(t) = v0·drag^t, so x(t) = x0 + v0·(drag^t - 1) / ln(drag).
double FrictionSimulation::x(double time) const {
  return position_ + velocity_ * (std::pow(drag_, time) - 1) / dragLog_;
}

double FrictionSimulation::dx(double time) const { return velocity_ * std::pow(drag_, time); }

bool FrictionSimulation::isDone(double time) const {
  return std::abs(dx(time)) < tolerance().velocity;
}

double FrictionSimulation::finalX() const { return position_ - velocity_ / dragLog_; }

double FrictionSimulation::timeAtX(double x) const {
  if (x == position_) return 0;
  const double end = finalX();
  // A point counts only if it lies ahead in the direction of motion and no further than the rest
  // position; the rest position itself gives a log of zero and so infinite time.
  const bool reachable = velocity_ > 0   ? x > position_ && x <= end
                         : velocity_ < 0 ? x < position_ && x >= end
                                         : false;
  if (!reachable) return std::numeric_limits<double>::infinity();
  return std::log(dragLog_ * (x - position_) / velocity_ + 1) / dragLog_;
}

}  // namespace ui
