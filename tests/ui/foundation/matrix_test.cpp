/*
 * Tests Matrix composition order, inversion, bounding boxes of transformed rectangles, and lerp
 * for each animated type, including extrapolation past t = 1.
 */
#include "ui/foundation/matrix.h"

#include <gtest/gtest.h>

#include <numbers>

#include "ui/foundation/lerp.h"

namespace ui {
namespace {

// Compares both coordinates within 1e-9 and prints the actual offset on failure.
void expectNear(Offset actual, Offset expected) {
  EXPECT_NEAR(actual.dx, expected.dx, 1e-9) << actual;
  EXPECT_NEAR(actual.dy, expected.dy, 1e-9) << actual;
}

TEST(MatrixTest, ProductAppliesTheRightOperandFirst) {
  // (1, 1) is scaled first to (2, 3) and then translated to (12, 3).
  Matrix m = Matrix::translation(10, 0) * Matrix::scaling(2, 3);
  expectNear(m.transformPoint({1, 1}), {12, 3});
  Matrix r = Matrix::rotation(std::numbers::pi / 2);
  expectNear(r.transformPoint({1, 0}), {0, 1});  // clockwise on screen
  expectNear(r.transformVector({0, 1}), {-1, 0});
}

TEST(MatrixTest, InverseUndoesTheTransformAndSingularHasNone) {
  Matrix m = Matrix::translation(5, -3) * Matrix::rotation(0.7) * Matrix::scaling(2, 0.5);
  auto inverse = m.inverted();
  ASSERT_TRUE(inverse.has_value());
  expectNear(inverse->transformPoint(m.transformPoint({3, 4})), {3, 4});
  // Scaling x by zero collapses the plane, so no inverse exists.
  EXPECT_FALSE(Matrix::scaling(0, 1).inverted().has_value());
}

TEST(MatrixTest, TransformRectIsTheBoundingBox) {
  // A quarter turn maps (x, y) to (−y, x), so the corner (10, 20) lands at (−20, 10) and the box
  // spans −20..0 by 0..10.
  Rect r = Matrix::rotation(std::numbers::pi / 2).transformRect(Rect::fromLTWH(0, 0, 10, 20));
  EXPECT_NEAR(r.left, -20, 1e-9);
  EXPECT_NEAR(r.top, 0, 1e-9);
  EXPECT_NEAR(r.right, 0, 1e-9);
  EXPECT_NEAR(r.bottom, 10, 1e-9);
}

TEST(LerpTest, InterpolatesEveryAnimatedType) {
  EXPECT_EQ(lerp(0.0, 10.0, 0.25), 2.5);
  EXPECT_EQ(lerp(Offset{0, 0}, Offset{10, -10}, 0.5), (Offset{5, -5}));
  EXPECT_EQ(lerp(Size{0, 10}, Size{10, 20}, 0.5), (Size{5, 15}));
  EXPECT_EQ(lerp(EdgeInsets::all(0), EdgeInsets::all(8), 0.5), EdgeInsets::all(4));
  // At 0.3 of the way from zero to a 10 radius, the radius is 3.
  EXPECT_EQ(lerp(BorderRadius::zero(), BorderRadius::circular(10), 0.3), BorderRadius::circular(3));
  EXPECT_EQ(lerp(Alignment::topLeft(), Alignment::bottomRight(), 0.5), Alignment::center());
  EXPECT_EQ(lerp(Color(0xFF000000), Color(0xFFFFFFFF), 0.5), Color(0xFF808080));
  EXPECT_EQ(lerp(Rect::fromLTWH(0, 0, 10, 10), Rect::fromLTWH(10, 10, 10, 10), 0.5),
            Rect::fromLTWH(5, 5, 10, 10));
  EXPECT_EQ(lerp(0.0, 10.0, 1.5), 15.0) << "values beyond the ends extrapolate";
}

}  // namespace
}  // namespace ui
