/*
 * Checks curve values against known numbers at sample points, then checks that every curve hits
 * exactly 0 and 1 at its ends. It also checks that Cubic solves for its Bézier parameter from x,
 * and that elasticOut overshoots 1 before settling.
 */
#include "ui/animation/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {

// The x of a cubic Bézier (control x values a and c) at parameter m, used to check that the
// solver inverts it.
double bezier(double p1, double p2, double m) {
  // The Bézier's end points are fixed at 0 and 1. For example, bezier(0.4, 0.2, 0.5) = 0.15 +
  // 0.075 + 0.125 = 0.35.
  return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
}

// name is streamed into the failure message, so a failing row can be identified.
struct CurveCase {
  std::string name;
  CurvePtr curve;
  double t;
  double expected;
};

TEST(CurvesTest, ValuesAtKnownPoints) {
  // Interval(0.25, 0.75) maps 0.5 to (0.5 - 0.25) / 0.5 = 0.5, and clamps outside its range to 0
  // or 1. Interval(0.5, 1) at 0.75 is local time 0.5, so it matches fastOutSlowIn at 0.5.
  // SawTooth(2) at 0.75 gives the fraction of 1.5, which is 0.5. Threshold counts its own point as
  // past, and flipped easeIn is 1 - easeIn(0.5).
  const std::vector<CurveCase> cases = {
      {"linear", Curves::linear, 0.3, 0.3},
      {"decelerate", Curves::decelerate, 0.5, 0.75},
      {"ease at 0.5", Curves::ease, 0.5, 0.802403387584857},
      {"easeIn at 0.5", Curves::easeIn, 0.5, 0.31535681257253945},
      {"easeOut at 0.5", Curves::easeOut, 0.5, 0.6846431874274606},
      {"easeInOut at 0.5", Curves::easeInOut, 0.5, 0.5},
      {"fastOutSlowIn at 0.5", Curves::fastOutSlowIn, 0.5, 0.7755613111161977},
      {"fastOutSlowIn at 0.25", Curves::fastOutSlowIn, 0.25, 0.23658736046778148},
      {"ease at 0.25", Curves::ease, 0.25, 0.40851059135539586},
      {"bounceOut at 0.5", Curves::bounceOut, 0.5, 0.765625},
      {"bounceIn at 0.5", Curves::bounceIn, 0.5, 0.234375},
      {"bounceOut at 0.2", Curves::bounceOut, 0.2, 0.3025},
      {"interval before", Interval::make(0.25, 0.75), 0.1, 0.0},
      {"interval inside", Interval::make(0.25, 0.75), 0.5, 0.5},
      {"interval after", Interval::make(0.25, 0.75), 0.9, 1.0},
      {"interval curved", Interval::make(0.5, 1.0, Curves::fastOutSlowIn), 0.75,
       0.7755613111161977},
      {"threshold below", Threshold::make(0.5), 0.49, 0.0},
      {"threshold at", Threshold::make(0.5), 0.5, 1.0},
      {"sawtooth", SawTooth::make(3), 0.5, 0.5},
      {"sawtooth second tooth", SawTooth::make(2), 0.75, 0.5},
      {"flipped easeIn is easeOut", Curves::easeIn->flipped(), 0.5, 0.6846431874274606},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.curve->transform(c.t), c.expected, 1e-9) << c.name;
  }
}

// Ends are compared exactly, not within a tolerance. SawTooth(4) at 1 would fall at the start of a
// tooth, so this row requires it to give 1 there anyway.
TEST(CurvesTest, EveryCurveFixesTheEnds) {
  const std::vector<CurvePtr> curves = {
      Curves::linear,        Curves::decelerate,     Curves::ease,
      Curves::easeIn,        Curves::easeOut,        Curves::easeInOut,
      Curves::fastOutSlowIn, Curves::easeInToLinear, Curves::linearToEaseOut,
      Curves::bounceIn,      Curves::bounceOut,      Curves::bounceInOut,
      Curves::elasticIn,     Curves::elasticOut,     Curves::elasticInOut,
      SawTooth::make(4),     Threshold::make(0.3),   Interval::make(0.2, 0.4)};
  for (const auto& curve : curves) {
    EXPECT_EQ(curve->transform(0), 0);
    EXPECT_EQ(curve->transform(1), 1);
  }
}

// The x control values 0.4 and 0.2 fix where each parameter lands on the time axis; the y control
// values 0 and 1 give the expected output. The loop steps m by 0.05 and stops below 1.
TEST(CurvesTest, CubicInvertsTheTimeAxis) {
  // For each parameter m, the curve at x(m) must be y(m).
  const Cubic cubic(0.4, 0.0, 0.2, 1.0);
  for (double m = 0.05; m < 1; m += 0.05) {
    const double x = bezier(0.4, 0.2, m);
    EXPECT_NEAR(cubic.transform(x), bezier(0.0, 1.0, m), 1e-9) << "m = " << m;
  }
}

// Sampling at 0.01 steps finds a peak above 1. By 0.99 the curve is within 0.01 of 1.
TEST(CurvesTest, ElasticOutOvershootsAndSettles) {
  double highest = 0;
  for (double t = 0.01; t < 1; t += 0.01)
    highest = std::max(highest, Curves::elasticOut->transform(t));
  EXPECT_GT(highest, 1.0);
  EXPECT_NEAR(Curves::elasticOut->transform(0.99), 1.0, 1e-2);
}

}  // namespace
}  // namespace ui
