/*
 * Checks hit-test bookkeeping. Each entry keeps the transform that was current when it was added.
 * A paint transform that cannot be inverted skips its child. An entry outlives its target and then
 * returns null. An event mapped into local space moves its delta by the rotation but not by the
 * translation.
 */
#include "ui/gestures/hit_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace ui {
namespace {

// Stores every event delivered to it, for checking later.
class RecordingTarget : public HitTestTarget {
 public:
  void handleEvent(const PointerEvent& event, const HitTestEntry&) override {
    events.push_back(event);
  }
  std::vector<PointerEvent> events;
};

void expectNear(Offset actual, Offset expected) {
  EXPECT_NEAR(actual.dx, expected.dx, 1e-9) << actual;
  EXPECT_NEAR(actual.dy, expected.dy, 1e-9) << actual;
}

// Entries go into the path innermost first. Trace: the paint offset (100, 50) maps (130, 70) to
// (30, 20), and then the 2x scale maps that to (15, 10).
TEST(HitTestResultTest, EntriesKeepTheTransformCurrentWhenAdded) {
  RecordingTarget root, child, grandchild;
  HitTestResult result;
  // A child painted at (100, 50), and inside it a grandchild scaled by 2 around its origin.
  result.addWithPaintOffset({100, 50}, {130, 70}, [&](HitTestResult& r, Offset local) {
    expectNear(local, {30, 20});
    r.addWithPaintTransform(Matrix::scaling(2, 2), local, [&](HitTestResult& r2, Offset inner) {
      expectNear(inner, {15, 10});
      r2.add(grandchild);
      return true;
    });
    r.add(child);
    return true;
  });
  // The root is added after the offset scope has closed, so it gets the identity transform.
  result.add(root);

  ASSERT_EQ(result.path().size(), 3u);
  expectNear(result.path()[0].transform().transformPoint({130, 70}), {15, 10});
  expectNear(result.path()[1].transform().transformPoint({130, 70}), {30, 20});
  EXPECT_TRUE(result.path()[2].transform().isIdentity());
  EXPECT_EQ(result.path()[0].target(), &grandchild);
}

// A zero scale has no inverse, so the callback never runs and the call returns false.
TEST(HitTestResultTest, SingularPaintTransformHitsNothing) {
  HitTestResult result;
  bool called = false;
  EXPECT_FALSE(result.addWithPaintTransform(Matrix::scaling(0, 0), {1, 1}, [&](auto&, Offset) {
    called = true;
    return true;
  }));
  EXPECT_FALSE(called);
}

// The target is freed after being added, and its entry then reports null instead of a dangling
// pointer.
TEST(HitTestResultTest, EntryOfADestroyedTargetIsEmpty) {
  HitTestResult result;
  auto target = std::make_unique<RecordingTarget>();
  result.add(*target);
  target.reset();
  EXPECT_EQ(result.path()[0].target(), nullptr);
}

TEST(PointerEventTest, TransformedDeltaFollowsRotationButNotTranslation) {
  PointerEvent move = PointerEvent::move(1, {110, 20}, {10, 0});
  // The translation is applied first: (110, 20) becomes (10, 20), and the quarter turn takes (x,
  // y) to (-y, x), giving (-20, 10).
  Matrix toLocal = Matrix::rotation(std::numbers::pi / 2) * Matrix::translation(-100, 0);
  PointerEvent local = move.transformed(toLocal);
  expectNear(local.localPosition, {-20, 10});
  // The delta (10, 0) is only rotated, giving (0, 10). The global position stays as it was.
  expectNear(local.localDelta, {0, 10});
  expectNear(local.position, {110, 20});
}

}  // namespace
}  // namespace ui
