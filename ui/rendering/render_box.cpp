/*
 * Implements the box layer of the render tree. layout records the incoming constraints and then
 * hands off to layoutImpl. Hit testing first rejects points outside the box's own rectangle, then
 * asks the children, and only then asks the box itself. The coordinate helpers map points through
 * getTransformTo. Child positions live in BoxParentData: setupParentData installs it,
 * applyPaintTransform and childOffset read it, and setChildOffset writes it.
 */
#include "ui/rendering/render_box.h"

#include <cassert>
#include <cmath>

namespace ui {

void RenderBox::layout(const BoxConstraints& constraints, bool parentUsesSize) {
  assert(constraints.isNormalized() && "RenderBox::layout with constraints min > max or < 0");
  // changed is true on the first layout and whenever the constraints differ from the stored ones.
  // layoutImpl receives it along with whether the constraints are tight and whether the parent
  // reads the size.
  bool changed = !hasConstraints_ || constraints != constraints_;
  constraints_ = constraints;
  hasConstraints_ = true;
  layoutImpl(changed, constraints.isTight(), parentUsesSize);
  assert(std::isfinite(size_.width) && std::isfinite(size_.height) &&
         "a render box laid out to an infinite size");
}

void RenderBox::setupParentData(RenderObject* child) {
  // Replaces parent data only when it is missing or is not a BoxParentData, so existing data whose
  // type derives from BoxParentData is kept.
  if (!dynamic_cast<BoxParentData*>(child->parentData())) {
    child->setParentData(std::make_unique<BoxParentData>());
  }
}

std::optional<double> RenderBox::getDistanceToBaseline(TextBaseline baseline, bool onlyReal) const {
  auto result = computeDistanceToActualBaseline(baseline);
  // With onlyReal false, a box with no text baseline reports its bottom edge: a box 40 high gives
  // 40.
  if (!result && !onlyReal) return size_.height;
  return result;
}

bool RenderBox::hitTest(HitTestResult& result, Offset position) {
  // Points outside the box's own rectangle return false before any child is asked, so a child
  // painted outside its parent cannot be hit through it.
  if (!Rect::fromOffsetSize({}, size_).contains(position)) return false;
  // Children are asked first, and hitTestSelf runs only when no child took the hit. Either way
  // this box is added after whatever the children added.
  if (hitTestChildren(result, position) || hitTestSelf(position)) {
    result.add(*this);
    return true;
  }
  return false;
}

bool RenderBox::hitTestChild(HitTestResult& result, RenderBox* child, Offset position,
                             Offset childOffset) {
  return result.addWithPaintOffset(
      childOffset, position, [child](HitTestResult& r, Offset p) { return child->hitTest(r, p); });
}

bool RenderBox::hitTestChildWithTransform(HitTestResult& result, RenderBox* child, Offset position,
                                          const Matrix& paintTransform) {
  return result.addWithPaintTransform(
      paintTransform, position,
      [child](HitTestResult& r, Offset p) { return child->hitTest(r, p); });
}

void RenderBox::applyPaintTransform(RenderObject* child, Matrix& transform) const {
  if (auto* data = dynamic_cast<BoxParentData*>(child->parentData())) {
    transform.translate(data->offset.dx, data->offset.dy);
  }
}

Offset RenderBox::localToGlobal(Offset point, const RenderObject* ancestor) const {
  return getTransformTo(ancestor).transformPoint(point);
}

Offset RenderBox::globalToLocal(Offset point, const RenderObject* ancestor) const {
  auto inverse = getTransformTo(ancestor).inverted();
  // A transform that cannot be inverted, such as one with a zero scale, yields the zero offset
  // instead of failing.
  return inverse ? inverse->transformPoint(point) : Offset{};
}

Offset RenderBox::childOffset(const RenderBox* child) {
  // Uses static_cast, so callers must pass only children whose parent data is a BoxParentData.
  // Null parent data gives the zero offset.
  auto* data = static_cast<BoxParentData*>(child->parentData());
  return data ? data->offset : Offset{};
}

void RenderBox::setChildOffset(RenderBox* child, Offset offset) {
  auto* data = dynamic_cast<BoxParentData*>(child->parentData());
  assert(data && "a box child without box parent data");
  // Repeats the check so that builds with assertions disabled never write through a null pointer.
  if (data) data->offset = offset;
}

}  // namespace ui
