#pragma once

#include <memory>

#include "ui/animation/physics/simulation.h"

namespace ui {

// What scroll physics need to know of a scroll position: where it is, its scroll range and the
// length of its viewport along the axis.
struct ScrollExtent {
  double pixels = 0;
  double minScrollExtent = 0;
  double maxScrollExtent = 0;
  double viewportDimension = 0;

  bool outOfRange() const { return pixels < minScrollExtent || pixels > maxScrollExtent; }
};

// The iOS scroll feel: drags may pull past an edge against rising friction, nothing is stopped
// at the edges, and a release coasts by friction and springs back onto an edge it overshoots.
// The widgets' BouncingScrollPhysics is made of these.
struct BouncingScrollRules {
  // The slowest release that flings, in pixels per second: twice the platform's minimum
  // (kMinFlingVelocity of the gestures layer).
  static constexpr double kMinFlingVelocity = 100;
  // A drag starting from rest moves the position only after this many pixels.
  static constexpr double kDragStartDistanceMotionThreshold = 3.5;

  // The share of a drag that reaches a position overscrolled by `overscrollFraction` of the
  // viewport: 0.52·(1 - fraction)².
  static double frictionFactor(double overscrollFraction);
  // The part of a drag of `offset` pixels that moves the position, after overscroll friction.
  // `offset` is the drag delta along the axis: positive pulls the content towards the start,
  // so the position's pixels go down by the result.
  static double applyPhysicsToUserOffset(const ScrollExtent& position, double offset);
  // Bouncing physics never stop the position at an edge.
  static double applyBoundaryConditions(const ScrollExtent&, double) { return 0; }
  // The velocity a new drag inherits from a fling still running at `existingVelocity`.
  static double carriedMomentum(double existingVelocity);
  // The coast after a release at `velocity`, or null when there is nothing to do.
  static std::unique_ptr<Simulation> createBallisticSimulation(const ScrollExtent& position,
                                                               double velocity,
                                                               double devicePixelRatio);
};

// The Android scroll feel's edge rule: the position stops at the edges.
struct ClampingScrollRules {
  // How much of a move to `value` falls beyond an edge and must not happen.
  static double applyBoundaryConditions(const ScrollExtent& position, double value);
};

}  // namespace ui
