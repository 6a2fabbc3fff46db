#pragma once

#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {

// A box that takes its child's size and paints and hit-tests it in place; the base of the
// single-child boxes that only add an effect (opacity, clip, decoration...).
class RenderProxyBox : public RenderObjectWithChild<RenderBox, RenderBox> {
 public:
  explicit RenderProxyBox(RenderBox* child = nullptr);

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;
  std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) const override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;
};

}  // namespace ui
