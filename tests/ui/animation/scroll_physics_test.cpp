#include "ui/animation/physics/scroll_physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// A list 1000 px longer than its 500 px viewport.
ScrollExtent at(double pixels) { return {pixels, 0, 1000, 500}; }

// Offsets are drag deltas: a positive one pulls the content towards the start (fewer pixels).
TEST(BouncingScrollRulesTest, DragsInRangeMoveFreelyAndOverscrollMeetsFriction) {
  EXPECT_EQ(BouncingScrollRules::applyPhysicsToUserOffset(at(500), 30), 30);
  // 50 px past the end, pulling further out: 0.52·(1 - 0.1)² of the drag gets through.
  EXPECT_DOUBLE_EQ(BouncingScrollRules::applyPhysicsToUserOffset(at(1050), -10), -10 * 0.52 * 0.81);
  // Pulling back in eases with less resistance.
  EXPECT_DOUBLE_EQ(BouncingScrollRules::applyPhysicsToUserOffset(at(1050), 10),
                   10 * BouncingScrollRules::frictionFactor(40.0 / 500));
  // A pull back that crosses into the range moves freely once inside.
  const double gamma = BouncingScrollRules::frictionFactor((5.0 - 100) / 500);
  EXPECT_NEAR(BouncingScrollRules::applyPhysicsToUserOffset(at(-5), -100), -(5 + (100 - 5 / gamma)),
              1e-9);
}

TEST(BouncingScrollRulesTest, BallisticSimulationOnlyWhenMovingOrOverscrolled) {
  EXPECT_EQ(BouncingScrollRules::createBallisticSimulation(at(500), 0, 3), nullptr);
  auto back = BouncingScrollRules::createBallisticSimulation(at(-40), 0, 3);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x(3), 0);
  auto fling = BouncingScrollRules::createBallisticSimulation(at(500), 1500, 3);
  ASSERT_NE(fling, nullptr);
  EXPECT_GT(fling->x(0.5), 500);
}

TEST(BouncingScrollRulesTest, CarriedMomentumKeepsTheSign) {
  EXPECT_EQ(BouncingScrollRules::carriedMomentum(0), 0);
  EXPECT_GT(BouncingScrollRules::carriedMomentum(1000), 0);
  EXPECT_LT(BouncingScrollRules::carriedMomentum(-1000), 0);
  EXPECT_EQ(BouncingScrollRules::carriedMomentum(1e9), 40000);
}

TEST(ClampingScrollRulesTest, BoundaryConditions) {
  struct Case {
    std::string name;
    double pixels;
    double value;
    double expected;
  };
  const std::vector<Case> cases = {
      {"inside", 500, 600, 0},
      {"reaching past the start", 10, -20, -20},
      {"reaching past the end", 990, 1030, 30},
      {"further past the start", 0, -5, -5},
      {"back from the start", 0, 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampingScrollRules::applyBoundaryConditions(at(c.pixels), c.value), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace ui
