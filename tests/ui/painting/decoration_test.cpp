#include "ui/painting/decoration.h"

#include <gtest/gtest.h>

#include "ui/painting/display_list.h"
#include "ui/painting/path.h"
#include "ui/painting/raster.h"

namespace ui {
namespace {

Surface paintDecoration(const BoxDecoration& d, Size size, Offset at = {}, Size canvas = {}) {
  if (canvas == Size{}) canvas = size;
  Canvas c;
  d.paint(c, Rect::fromOffsetSize(at, size));
  Surface s(int(canvas.width), int(canvas.height));
  rasterize(*c.finish(), s, 1.0, colors::kWhite);
  return s;
}

TEST(BoxDecorationTest, HitTestFollowsCornersAndCircles) {
  BoxDecoration rounded{.borderRadius = BorderRadius::circular(20)};
  EXPECT_FALSE(rounded.hitTest({100, 100}, {1, 1}));
  EXPECT_TRUE(rounded.hitTest({100, 100}, {10, 10}));
  EXPECT_TRUE(rounded.hitTest({100, 100}, {50, 1}));
  BoxDecoration circle{.shape = BoxShape::circle};
  EXPECT_FALSE(circle.hitTest({100, 100}, {10, 10}));
  EXPECT_TRUE(circle.hitTest({100, 100}, {50, 2}));
  EXPECT_EQ((BoxDecoration{.border = Border::all(colors::kBlack, 3)}.padding()),
            EdgeInsets::all(3));
}

TEST(BoxDecorationTest, PaintsFillBorderAndPerCornerRadii) {
  BoxDecoration d{.color = Color(0xFF2196F3),
                  .border = Border::all(Color(0xFFFF0000), 4),
                  .borderRadius = BorderRadius::only(Radius::circular(20))};
  Surface s = paintDecoration(d, {60, 60});
  EXPECT_EQ(s.pixel(1, 1), colors::kWhite) << "round top-left corner";
  EXPECT_EQ(s.pixel(58, 1), Color(0xFFFF0000)) << "square top-right corner, border";
  EXPECT_EQ(s.pixel(30, 2), Color(0xFFFF0000));
  EXPECT_EQ(s.pixel(30, 30), Color(0xFF2196F3));
}

TEST(BoxDecorationTest, NonUniformBorderPaintsEachSide) {
  BoxDecoration d{.border = Border{.top = BorderSide{Color(0xFFFF0000), 5},
                                   .right = BorderSide::none(),
                                   .bottom = BorderSide{Color(0xFF0000FF), 2},
                                   .left = BorderSide::none()}};
  Surface s = paintDecoration(d, {40, 40});
  EXPECT_EQ(s.pixel(20, 2), Color(0xFFFF0000));
  EXPECT_EQ(s.pixel(20, 39), Color(0xFF0000FF));
  EXPECT_EQ(s.pixel(1, 20), colors::kWhite);
}

TEST(BoxDecorationTest, ShadowIsBlurredOffsetAndSpread) {
  BoxDecoration d{
      .color = colors::kWhite,
      .boxShadow = {BoxShadow{
          .color = colors::kBlack, .offset = {0, 10}, .blurRadius = 10, .spreadRadius = 2}}};
  Surface s = paintDecoration(d, {40, 40}, {30, 20}, {100, 100});
  // Under the box it is white; below it the shadow darkens and fades with distance.
  EXPECT_EQ(s.pixel(50, 40), colors::kWhite);
  int justBelow = s.pixel(50, 62).red();
  int further = s.pixel(50, 72).red();
  int farAway = s.pixel(50, 95).red();
  EXPECT_LT(justBelow, further);
  EXPECT_LT(further, farAway);
  EXPECT_GT(farAway, 240);
  // The offset pushes the shadow down: above the box there is less of it than below.
  EXPECT_GT(s.pixel(50, 15).red(), s.pixel(50, 65).red());
}

TEST(ShapeBorderTest, OutlinesAndEquality) {
  Rect r = Rect::fromLTWH(0, 0, 100, 40);
  StadiumBorder stadium;
  EXPECT_EQ(stadium.getOuterRRect(r)->topLeft, Radius::circular(20));
  CircleBorder circle(BorderSide{colors::kBlack, 2});
  EXPECT_EQ(circle.getOuterRRect(r)->rect, (Rect{30, 0, 70, 40}));
  EXPECT_EQ(circle.getInnerPath(r).getBounds(), (Rect{32, 2, 68, 38}));
  RoundedRectangleBorder a(BorderSide::none(), BorderRadius::circular(4));
  RoundedRectangleBorder b(BorderSide::none(), BorderRadius::circular(4));
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a.equals(stadium));
  EXPECT_EQ(a.getOuterPath(r).getBounds(), r);
}

}  // namespace
}  // namespace ui
