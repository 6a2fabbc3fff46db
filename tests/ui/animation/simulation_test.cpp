/*
 * Checks the physics simulations by their positions, velocities and when they are done. Friction
 * is checked against its closed-form values. Springs are checked for each kind of damping. The
 * bouncing scroll simulation is checked for overshooting and springing back, for starting
 * overscrolled and for stopping by friction inside its extents.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/animation/physics/friction_simulation.h"
#include "ui/animation/physics/scroll_simulation.h"
#include "ui/animation/physics/spring_simulation.h"

namespace ui {
namespace {

TEST(FrictionSimulationTest, VelocityDecaysByDragAndPositionApproachesFinalX) {
  // Drag 0.135, start 100, speed 1000. The speed after t seconds is 1000 · 0.135^t, so dx(1) =
  // 135. The final position is 100 - 1000 / ln 0.135, about 599.4.
  FrictionSimulation sim(0.135, 100, 1000);
  EXPECT_DOUBLE_EQ(sim.x(0), 100);
  EXPECT_DOUBLE_EQ(sim.dx(1), 135);
  EXPECT_NEAR(sim.finalX(), 100 - 1000 / std::log(0.135), 1e-9);
  EXPECT_NEAR(sim.x(sim.timeAtX(400)), 400, 1e-9);
  // A point past the final position is never reached, and neither is one behind the start. Both
  // give infinity.
  EXPECT_TRUE(std::isinf(sim.timeAtX(sim.finalX() + 1)));
  EXPECT_TRUE(std::isinf(sim.timeAtX(50))) << "behind the start";
  EXPECT_FALSE(sim.isDone(1));
  EXPECT_TRUE(sim.isDone(20));
}

TEST(SpringSimulationTest, EveryDampingKindStartsRightAndSettlesAtTheEnd) {
  // The ratios cover underdamped (0.5), critically damped (1) and overdamped (2). Each spring goes
  // from 0 to 10 with a starting speed of 5.
  for (double ratio : {0.5, 1.0, 2.0}) {
    SpringSimulation sim(SpringDescription::withDampingRatio(1, 100, ratio), 0, 10, 5);
    EXPECT_NEAR(sim.x(0), 0, 1e-9) << ratio;
    EXPECT_NEAR(sim.dx(0), 5, 1e-9) << ratio;
    // The derivative matches the positions around it.
    const double h = 1e-6;
    // A central difference with h = 1e-6 checks that dx agrees with x for each damping kind.
    EXPECT_NEAR(sim.dx(0.1), (sim.x(0.1 + h) - sim.x(0.1 - h)) / (2 * h), 1e-4) << ratio;
    EXPECT_NEAR(sim.x(10), 10, 1e-3) << ratio;
    EXPECT_TRUE(sim.isDone(10)) << ratio;
  }
}

TEST(BouncingScrollSimulationTest, FlingPastTheEndSpringsBackOntoIt) {
  // Moving at 2000 px/s from 900 carries the content past the trailing extent of 1000, and the
  // spring brings it back.
  BouncingScrollSimulation sim({.spring = bouncingScrollSpring(),
                                .position = 900,
                                .velocity = 2000,
                                .leadingExtent = 0,
                                .trailingExtent = 1000,
                                .tolerance = scrollTolerance(3)});
  double furthest = 0;
  double t = 0;
  // Steps at 60 Hz until the simulation is done or 10 s pass, recording the furthest position.
  for (; t < 10 && !sim.isDone(t); t += 1.0 / 60) furthest = std::max(furthest, sim.x(t));
  EXPECT_GT(furthest, 1000) << "overshoots the end";
  EXPECT_LT(t, 10) << "settles";
  EXPECT_EQ(sim.x(t), 1000) << "lands exactly on the edge";
}

TEST(BouncingScrollSimulationTest, StartingOverscrolledReturnsToTheEdge) {
  BouncingScrollSimulation sim({.spring = bouncingScrollSpring(),
                                .position = -80,
                                .velocity = 0,
                                .leadingExtent = 0,
                                .trailingExtent = 1000,
                                .tolerance = scrollTolerance(3)});
  // Starting at -80 with no speed, the spring pulls the content forward towards the leading edge.
  EXPECT_EQ(sim.x(0), -80);
  EXPECT_GT(sim.dx(0.05), 0);
  EXPECT_EQ(sim.x(5), 0);
}

TEST(BouncingScrollSimulationTest, SlowFlingInsideTheExtentsStopsByFriction) {
  BouncingScrollSimulation sim({.spring = bouncingScrollSpring(),
                                .position = 100,
                                .velocity = 100,
                                .leadingExtent = 0,
                                .trailingExtent = 1000});
  // At 100 px/s from 100, friction stops the content near 100 + 100 / 2.0, about 150. That is
  // inside the extents, so no spring is involved and the result matches a plain friction
  // simulation.
  EXPECT_NEAR(sim.x(30), FrictionSimulation(0.135, 100, 100).finalX(), 1e-3);
}

}  // namespace
}  // namespace ui
