#pragma once

#include <algorithm>
#include <optional>

#include "ui/rendering/container_render_object.h"
#include "ui/rendering/painting_context.h"
#include "ui/rendering/render_box.h"

namespace ui {

// The parent data of a box in a box's child list: its offset and its siblings.
struct ContainerBoxParentData : BoxParentData, ContainerParentData<RenderBox> {};

// A box with a list of box children, with the usual ways to paint, hit-test and find baselines
// of children placed at their parent-data offsets.
template <class ParentDataT>
class RenderBoxContainer : public ContainerRenderObject<RenderBox, RenderBox, ParentDataT> {
 protected:
  // Paints the children in list order at their offsets.
  void defaultPaint(PaintingContext& context, Offset offset) {
    for (RenderBox* c = this->firstChild(); c; c = this->childAfter(c)) {
      context.paintChild(c, offset + RenderBox::childOffset(c));
    }
  }
  // Offers the hit to the children from the last painted to the first; stops at the first hit.
  bool defaultHitTestChildren(HitTestResult& result, Offset position) {
    for (RenderBox* c = this->lastChild(); c; c = this->childBefore(c)) {
      if (RenderBox::hitTestChild(result, c, position, RenderBox::childOffset(c))) return true;
    }
    return false;
  }
  std::optional<double> defaultComputeDistanceToFirstActualBaseline(TextBaseline baseline) const {
    for (RenderBox* c = this->firstChild(); c; c = this->childAfter(c)) {
      if (auto d = c->getDistanceToBaseline(baseline, true)) {
        return *d + RenderBox::childOffset(c).dy;
      }
    }
    return std::nullopt;
  }
  std::optional<double> defaultComputeDistanceToHighestActualBaseline(TextBaseline baseline) const {
    std::optional<double> result;
    for (RenderBox* c = this->firstChild(); c; c = this->childAfter(c)) {
      if (auto d = c->getDistanceToBaseline(baseline, true)) {
        double v = *d + RenderBox::childOffset(c).dy;
        result = result ? std::min(*result, v) : v;
      }
    }
    return result;
  }
};

}  // namespace ui
