/*
 * Builds the iOS fling as at most two phases chosen once in the constructor, a friction coast and
 * an edge spring joined at springTime_. x, dx and isDone each ask phaseAt which phase owns a time
 * and evaluate it on that phase's own clock, so the spring restarts its time at zero where it
 * takes over.
 */
#include "ui/animation/physics/scroll_simulation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace ui {

Tolerance scrollTolerance(double devicePixelRatio) {
  // At ratio 2: settled within 0.5 px and below 10 px/s, one physical pixel per 50 ms.
  return {.distance = 1.0 / devicePixelRatio,
          .time = 1e-3,
          .velocity = 1.0 / (0.050 * devicePixelRatio)};
}

BouncingScrollSimulation::BouncingScrollSimulation(Args args) : Simulation(args.tolerance) {
  assert(args.leadingExtent <= args.trailingExtent && "the extents are in order");
  constexpr double kInf = std::numeric_limits<double>::infinity();
  auto springTo = [&](double edge, double from, double velocity) {
    return std::make_unique<ScrollSpringSimulation>(args.spring, from, edge, velocity,
                                                    args.tolerance);
  };
  if (args.position < args.leadingExtent) {
    spring_ = springTo(args.leadingExtent, args.position, args.velocity);
    // Starting past an edge, the spring runs from time zero and no friction phase is created.
    springTime_ = -kInf;
  } else if (args.position > args.trailingExtent) {
    spring_ = springTo(args.trailingExtent, args.position, args.velocity);
    springTime_ = -kInf;
  } else {
    friction_ =
        std::make_unique<FrictionSimulation>(kDrag, args.position, args.velocity, args.tolerance);
    const double finalX = friction_->finalX();
    if (args.velocity > 0 && finalX > args.trailingExtent) {
      // The coast would stop beyond the edge, so the spring takes over where the coast reaches it,
      // starting on the edge with the coast's speed there, capped at 5000 px/s.
      springTime_ = friction_->timeAtX(args.trailingExtent);
      spring_ = springTo(args.trailingExtent, args.trailingExtent,
                         std::min(friction_->dx(springTime_), kMaxSpringTransferVelocity));
    } else if (args.velocity < 0 && finalX < args.leadingExtent) {
      springTime_ = friction_->timeAtX(args.leadingExtent);
      spring_ = springTo(args.leadingExtent, args.leadingExtent,
                         std::max(friction_->dx(springTime_), -kMaxSpringTransferVelocity));
    } else {
      // The coast comes to rest inside the range, so no spring is ever needed.
      springTime_ = kInf;
    }
  }
}

const Simulation& BouncingScrollSimulation::phaseAt(double time, double& phaseStart) const {
  if (time > springTime_) {
    // A spring that runs from the start has no finite join time; its clock starts at zero.
    phaseStart = std::isfinite(springTime_) ? springTime_ : 0;
    return *spring_;
  }
  phaseStart = 0;
  return *friction_;
}

double BouncingScrollSimulation::x(double time) const {
  double start = 0;
  const Simulation& phase = phaseAt(time, start);
  return phase.x(time - start);
}

double BouncingScrollSimulation::dx(double time) const {
  double start = 0;
  const Simulation& phase = phaseAt(time, start);
  return phase.dx(time - start);
}

bool BouncingScrollSimulation::isDone(double time) const {
  double start = 0;
  const Simulation& phase = phaseAt(time, start);
  return phase.isDone(time - start);
}

}  // namespace ui
