#pragma once

#include <optional>

#include "ui/foundation/geometry.h"
#include "ui/gestures/hit_test.h"
#include "ui/painting/basic_types.h"
#include "ui/rendering/box_constraints.h"
#include "ui/rendering/render_object.h"

namespace ui {

// Where a box child sits in its parent's coordinates.
struct BoxParentData : ParentData {
  Offset offset;
};

// A render object with a rectangular size, laid out with BoxConstraints.
class RenderBox : public RenderObject {
 public:
  // The size from the last layout; parents read it when they passed parentUsesSize.
  Size size() const { return size_; }
  bool hasSize() const { return hasSize_; }
  const BoxConstraints& constraints() const { return constraints_; }
  // Lays this box out under `constraints`. Pass parentUsesSize when the parent's layout reads
  // size(), so that a change in this box re-lays the parent out too.
  void layout(const BoxConstraints& constraints, bool parentUsesSize = false);
  Rect paintBounds() const override { return Rect::fromOffsetSize({}, size_); }
  void setupParentData(RenderObject* child) override;

  // Intrinsic dimensions: the width this box wants at `height` and so on (not cached).
  double getMinIntrinsicWidth(double height) const {
    noteMeasuredByParent();
    return computeMinIntrinsicWidth(height);
  }
  double getMaxIntrinsicWidth(double height) const {
    noteMeasuredByParent();
    return computeMaxIntrinsicWidth(height);
  }
  double getMinIntrinsicHeight(double width) const {
    noteMeasuredByParent();
    return computeMinIntrinsicHeight(width);
  }
  double getMaxIntrinsicHeight(double width) const {
    noteMeasuredByParent();
    return computeMaxIntrinsicHeight(width);
  }
  // The size this box would take under `constraints`, without laying it out.
  Size getDryLayout(const BoxConstraints& constraints) const {
    noteMeasuredByParent();
    return computeDryLayout(constraints);
  }
  // The distance from the top of the box to the baseline of its first line of text; with
  // `onlyReal` false a box without text reports its height.
  std::optional<double> getDistanceToBaseline(TextBaseline baseline, bool onlyReal = false) const;

  // Adds this box (and whatever below it was hit) to `result` when `position` (local) is inside
  // and a child or the box itself takes the hit.
  virtual bool hitTest(HitTestResult& result, Offset position);
  // Offers a hit to `child` painted at `childOffset` within this box.
  static bool hitTestChild(HitTestResult& result, RenderBox* child, Offset position,
                           Offset childOffset);
  // Offers a hit to `child` painted through `paintTransform` (this box's coordinates to the
  // child's, as applyPaintTransform gives it).
  static bool hitTestChildWithTransform(HitTestResult& result, RenderBox* child, Offset position,
                                        const Matrix& paintTransform);

  void applyPaintTransform(RenderObject* child, Matrix& transform) const override;
  // A point in this box's coordinates mapped to `ancestor`'s (the root's when null).
  Offset localToGlobal(Offset point, const RenderObject* ancestor = nullptr) const;
  Offset globalToLocal(Offset point, const RenderObject* ancestor = nullptr) const;

 protected:
  void setSize(Size size) {
    size_ = size;
    hasSize_ = true;
  }
  void performResize() override { setSize(computeDryLayout(constraints_)); }

  virtual double computeMinIntrinsicWidth(double) const { return 0; }
  virtual double computeMaxIntrinsicWidth(double) const { return 0; }
  virtual double computeMinIntrinsicHeight(double) const { return 0; }
  virtual double computeMaxIntrinsicHeight(double) const { return 0; }
  virtual Size computeDryLayout(const BoxConstraints&) const { return Size::zero(); }
  virtual std::optional<double> computeDistanceToActualBaseline(TextBaseline) const {
    return std::nullopt;
  }
  virtual bool hitTestSelf(Offset) { return false; }
  virtual bool hitTestChildren(HitTestResult&, Offset) { return false; }

  // The offset of a box child, from its parent data.
  static Offset childOffset(const RenderBox* child);
  static void setChildOffset(RenderBox* child, Offset offset);

 private:
  Size size_;
  bool hasSize_ = false;
  BoxConstraints constraints_;
  bool hasConstraints_ = false;
};

}  // namespace ui
