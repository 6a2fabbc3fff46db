#include "platform/widgets/flutter_slider.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"

namespace platform {
namespace {

namespace find = ui::testing::find;

TEST(FlutterSliderTest, SnapGoesToTheNearestStepWithinTheRange) {
  struct Case {
    double value, min, max, step, expected;
  };
  const Case cases[] = {
      {2.4, 0, 10, 1, 2},    {2.5, 0, 10, 1, 3}, {-3, 0, 10, 1, 0},  {12, 0, 10, 1, 10},
      {9.9, 0, 9.5, 1, 9.5}, {7, 5, 10, 2, 7},   {6.1, 5, 10, 2, 7}, {0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FlutterSlider::snap(c.value, c.min, c.max, c.step), c.expected)
        << c.value << " in [" << c.min << ", " << c.max << "] step " << c.step;
  }
}

// A slider 335 wide (handles of 35 travel over 300), so each of 10 steps is 30 pixels.
class FlutterSliderDragTest : public ::testing::Test {
 protected:
  using Call = std::tuple<int, double, double>;
  void pump(double value) {
    tester_.pumpWidget(ui::make<ui::Center>({
        .child = ui::make<ui::SizedBox>({
            .width = 335,
            .child = ui::make<FlutterSlider>({
                .key = ui::ValueKey<std::string>::make("slider"),
                .values = {value},
                .min = 0,
                .max = 10,
                .onDragging = [this](int i, double lo,
                                     double hi) { dragging_.emplace_back(i, lo, hi); },
                .onDragCompleted = [this](int i, double lo,
                                          double hi) { completed_.emplace_back(i, lo, hi); },
            }),
        }),
    }));
  }
  ui::Offset atValue(double value) {
    ui::Rect rect = tester_.getRect(find::byKey(ui::ValueKey<std::string>::make("slider")));
    return {rect.left + 17.5 + value * 30, rect.center().dy};
  }

  ui::testing::WidgetTester tester_;
  std::vector<Call> dragging_;
  std::vector<Call> completed_;
};

TEST_F(FlutterSliderDragTest, DraggingMovesInWholeStepsAndReportsEachChange) {
  pump(2);
  EXPECT_DOUBLE_EQ(tester_.getSize(find::byKey(ui::ValueKey<std::string>::make("slider"))).height,
                   35 * 1.8);
  tester_.dragFrom(atValue(2), {3 * 30 + 4, 0});
  tester_.pump();
  ASSERT_FALSE(dragging_.empty());
  for (const auto& [index, lower, upper] : dragging_) {
    EXPECT_EQ(index, 0);
    EXPECT_EQ(lower, double(int(lower))) << "whole steps only";
    EXPECT_DOUBLE_EQ(upper, 10);
  }
  EXPECT_DOUBLE_EQ(std::get<1>(dragging_.back()), 5);
  ASSERT_EQ(completed_.size(), 1u);
  EXPECT_EQ(completed_.back(), Call(0, 5, 10));
  EXPECT_TRUE(tester_.matchesGolden("flutter_slider"));
}

TEST_F(FlutterSliderDragTest, DraggingPastTheEndsStopsAtMinAndMax) {
  pump(5);
  tester_.dragFrom(atValue(5), {1000, 0});
  EXPECT_EQ(completed_.back(), Call(0, 10, 10));
  tester_.dragFrom(atValue(10), {-1000, 0});
  EXPECT_EQ(completed_.back(), Call(0, 0, 10));
}

TEST_F(FlutterSliderDragTest, ATapMovesTheHandleThere) {
  pump(0);
  tester_.tapAt(atValue(7));
  tester_.pump();
  ASSERT_EQ(completed_.size(), 1u);
  EXPECT_EQ(completed_.back(), Call(0, 7, 10));
}

}  // namespace
}  // namespace platform
