#include "ui/rendering/proxy_box.h"

#include "ui/rendering/painting_context.h"

namespace ui {

RenderProxyBox::RenderProxyBox(RenderBox* child) { setChild(child); }

void RenderProxyBox::performLayout() {
  if (child()) {
    child()->layout(constraints(), /*parentUsesSize=*/true);
    setSize(child()->size());
  } else {
    setSize(constraints().smallest());
  }
}

Size RenderProxyBox::computeDryLayout(const BoxConstraints& constraints) const {
  return child() ? child()->getDryLayout(constraints) : constraints.smallest();
}

double RenderProxyBox::computeMinIntrinsicWidth(double height) const {
  return child() ? child()->getMinIntrinsicWidth(height) : 0;
}
double RenderProxyBox::computeMaxIntrinsicWidth(double height) const {
  return child() ? child()->getMaxIntrinsicWidth(height) : 0;
}
double RenderProxyBox::computeMinIntrinsicHeight(double width) const {
  return child() ? child()->getMinIntrinsicHeight(width) : 0;
}
double RenderProxyBox::computeMaxIntrinsicHeight(double width) const {
  return child() ? child()->getMaxIntrinsicHeight(width) : 0;
}

std::optional<double> RenderProxyBox::computeDistanceToActualBaseline(TextBaseline baseline) const {
  return child() ? child()->getDistanceToBaseline(baseline, true) : std::nullopt;
}

bool RenderProxyBox::hitTestChildren(HitTestResult& result, Offset position) {
  return child() && child()->hitTest(result, position);
}

void RenderProxyBox::paint(PaintingContext& context, Offset offset) {
  if (child()) context.paintChild(child(), offset);
}

}  // namespace ui
