/*
 * Scroll-edge rules as stateless functions: the bouncing rules damp drags past an edge by a
 * friction that grows with the overscroll, turn a running fling into momentum for a new drag and
 * hand releases to a BouncingScrollSimulation; the clamping rule reports what part of a move
 * crosses an edge.
 */
#include "ui/animation/physics/scroll_physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/animation/physics/scroll_simulation.h"

namespace ui {

double BouncingScrollRules::frictionFactor(double overscrollFraction) {
  // Overscrolled by half the viewport the factor is 0.52·0.25 = 0.13, so 10 px of drag moves 1.3
  // px.
  return 0.52 * std::pow(1 - overscrollFraction, 2);
}

namespace {

// Moves `absDelta` pixels against friction `gamma` while within `extentOutside` of the edge
// (the overscroll that the move eases back), and freely beyond that.
double applyFriction(double extentOutside, double absDelta, double gamma) {
  double total = 0;
  if (extentOutside > 0) {
    const double deltaToLimit = extentOutside / gamma;
    // With 20 px outside at factor 0.5, a 30 px drag stays inside and moves 15 px; a 50 px drag
    // spends 40 px crossing the 20 px and moves the last 10 freely, 30 px in all.
    if (absDelta < deltaToLimit) return absDelta * gamma;
    total += extentOutside;
    absDelta -= deltaToLimit;
  }
  return total + absDelta;
}

}  // namespace

double BouncingScrollRules::applyPhysicsToUserOffset(const ScrollExtent& position, double offset) {
  assert(position.minScrollExtent <= position.maxScrollExtent);
  if (offset == 0 || !position.outOfRange()) return offset;
  const double pastStart = std::max(position.minScrollExtent - position.pixels, 0.0);
  const double pastEnd = std::max(position.pixels - position.maxScrollExtent, 0.0);
  const double past = std::max(pastStart, pastEnd);
  // Easing: the drag brings the position back towards the range; less resistance then.
  const bool easing = (pastStart > 0 && offset < 0) || (pastEnd > 0 && offset > 0);
  const double viewport = position.viewportDimension > 0 ? position.viewportDimension : 1;
  // Easing judges the overscroll as it will be after the drag, which is smaller and so meets less
  // friction.
  const double friction = easing ? frictionFactor((past - std::abs(offset)) / viewport)
                                 : frictionFactor(past / viewport);
  const double direction = offset > 0 ? 1 : -1;
  return direction * applyFriction(past, std::abs(offset), friction);
}

double BouncingScrollRules::carriedMomentum(double existingVelocity) {
  const double direction = existingVelocity > 0 ? 1 : existingVelocity < 0 ? -1 : 0;
  // Just under quadratic in speed and capped at 40000: 1000 px/s carries about 650 px/s; zero
  // speed carries nothing.
  return direction * std::min(0.000816 * std::pow(std::abs(existingVelocity), 1.967), 40000.0);
}

std::unique_ptr<Simulation> BouncingScrollRules::createBallisticSimulation(
    const ScrollExtent& position, double velocity, double devicePixelRatio) {
  const Tolerance tolerance = scrollTolerance(devicePixelRatio);
  // A slow release inside the range needs no motion; an out-of-range one always gets a simulation
  // so it springs back.
  if (std::abs(velocity) < tolerance.velocity && !position.outOfRange()) return nullptr;
  return std::make_unique<BouncingScrollSimulation>(
      BouncingScrollSimulation::Args{.spring = bouncingScrollSpring(),
                                     .position = position.pixels,
                                     .velocity = velocity,
                                     .leadingExtent = position.minScrollExtent,
                                     .trailingExtent = position.maxScrollExtent,
                                     .tolerance = tolerance});
}

double ClampingScrollRules::applyBoundaryConditions(const ScrollExtent& position, double value) {
  const double pixels = position.pixels;
  const double min = position.minScrollExtent;
  const double max = position.maxScrollExtent;
  // With range [0, 100] at 90, a move to 120 returns 20; already at 100, a move to 110 returns all
  // 10.
  if (value < pixels && pixels <= min) return value - pixels;  // further past the start
  if (max <= pixels && pixels < value) return value - pixels;  // further past the end
  if (value < min && min < pixels) return value - min;         // reaching past the start
  if (pixels < max && max < value) return value - max;         // reaching past the end
  return 0;
}

}  // namespace ui
