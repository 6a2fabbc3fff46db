/*
 * Checks VelocityTracker's estimates on sample tracks with known answers, including its
 * sample-count, pause and age limits. It also checks the empty-tracker fallback, the span reported
 * by an estimate, and how Velocity::clampMagnitude scales speed.
 */
#include "ui/gestures/velocity_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// Multiplies the millisecond value by 1000 and truncates it: ms(10) is TimePoint(10000).
TimePoint ms(double value) { return TimePoint(std::int64_t(value * 1000)); }

TEST(VelocityTrackerTest, Estimates) {
  struct Case {
    std::string name;
    std::vector<std::pair<double, Offset>> samples;  // (ms, position)
    Offset expected;
  };
  // Worked values: steady motion moves 10 and 20 px per 10 ms, which gives 1000 and 2000 px/s.
  // After a pause, 1 px per 10 ms gives 100 px/s. In the old-samples case the newest sample is at
  // 180 ms, and every sample kept in the window is at 600, so the speed is 0.
  const std::vector<Case> cases = {
      {"steady motion",
       {{0, {0, 0}}, {10, {10, 20}}, {20, {20, 40}}, {30, {30, 60}}},
       {1000, 2000}},
      // x = t²/20 (t in ms): the velocity at the newest sample, t = 40, is t/10 px/ms.
      {"accelerating motion",
       {{0, {0, 0}}, {10, {5, 0}}, {20, {20, 0}}, {30, {45, 0}}, {40, {80, 0}}},
       {4000, 0}},
      {"too few samples", {{0, {0, 0}}, {10, {10, 0}}}, {0, 0}},
      // A pause longer than 40 ms: the pointer stopped, only the later samples count.
      {"after a pause",
       {{0, {0, 0}}, {10, {100, 0}}, {100, {100, 0}}, {110, {101, 0}}, {120, {102, 0}}},
       {100, 0}},
      // Samples more than 100 ms older than the newest are ignored.
      {"old samples",
       {{0, {0, 0}},
        {30, {300, 0}},
        {60, {600, 0}},
        {90, {600, 0}},
        {120, {600, 0}},
        {150, {600, 0}},
        {180, {600, 0}}},
       {0, 0}},
  };
  for (const auto& c : cases) {
    VelocityTracker tracker;
    for (const auto& [t, p] : c.samples) tracker.addPosition(ms(t), p);
    const Velocity v = tracker.getVelocity();
    EXPECT_NEAR(v.pixelsPerSecond.dx, c.expected.dx, 1e-6) << c.name;
    EXPECT_NEAR(v.pixelsPerSecond.dy, c.expected.dy, 1e-6) << c.name;
  }
}

TEST(VelocityTrackerTest, NoSamplesNoEstimate) {
  VelocityTracker tracker;
  // With no samples there is no estimate, and getVelocity falls back to zero.
  EXPECT_FALSE(tracker.getVelocityEstimate().has_value());
  EXPECT_EQ(tracker.getVelocity(), Velocity::zero());
}

TEST(VelocityTrackerTest, EstimateSpansTheSamplesUsed) {
  VelocityTracker tracker;
  // Five samples, 10 ms apart, 5 px apart in y.
  for (int i = 0; i <= 4; ++i) tracker.addPosition(ms(10 * i), {0, 5.0 * i});
  auto estimate = tracker.getVelocityEstimate();
  ASSERT_TRUE(estimate.has_value());
  // The duration and offset run from the first sample used to the last: 40 ms and 20 px. Points on
  // an exact line give a confidence of 1.
  EXPECT_EQ(estimate->duration, milliseconds(40));
  EXPECT_EQ(estimate->offset, (Offset{0, 20}));
  EXPECT_NEAR(estimate->confidence, 1.0, 1e-9);
}

TEST(VelocityTest, ClampMagnitudeKeepsTheDirection) {
  const Velocity fast{{3000, 4000}};
  const Velocity slow{{3, 4}};
  // (3000, 4000) has length 5000, and scaling it to 500 keeps the 3:4 direction. (3, 4) has length
  // 5 and is raised to 50.
  EXPECT_EQ(fast.clampMagnitude(0, 500).pixelsPerSecond, (Offset{300, 400}));
  EXPECT_EQ(slow.clampMagnitude(50, 500).pixelsPerSecond, (Offset{30, 40}));
  // Zero has no direction to scale, so it stays zero.
  EXPECT_EQ(Velocity::zero().clampMagnitude(50, 500), Velocity::zero());
}

}  // namespace
}  // namespace ui
