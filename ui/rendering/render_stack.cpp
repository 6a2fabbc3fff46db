/*
 * Lays out a stack in two passes: computeSize sizes it from the non-positioned children alone,
 * laying them out or asking for dry layouts when dry is true, then performLayout aligns those
 * children and lays out each positioned child against the now-known stack size. Positions live in
 * each child's StackParentData, so changing one dirties the stack's layout rather than the
 * child's. hasVisualOverflow_ is rebuilt on every layout and read by paint to decide whether to
 * clip. RenderIndexedStack reuses the whole layout but paints and hit-tests only the child at
 * index_.
 */
#include "ui/rendering/render_stack.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

namespace {

// Casts without a check, so it relies on every child of the stack carrying StackParentData.
const StackPosition& positionOf(const RenderBox* child) {
  return static_cast<StackParentData*>(child->parentData())->position;
}

}  // namespace

RenderStack::RenderStack(Alignment alignment, StackFit fit, Clip clipBehavior)
    : alignment_(alignment), fit_(fit), clipBehavior_(clipBehavior) {}

void RenderStack::setAlignment(Alignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  markNeedsLayout();
}

void RenderStack::setFit(StackFit fit) {
  if (fit == fit_) return;
  fit_ = fit;
  markNeedsLayout();
}

void RenderStack::setClipBehavior(Clip clip) {
  if (clip == clipBehavior_) return;
  clipBehavior_ = clip;
  // Clipping changes only painting, so no relayout is needed.
  markNeedsPaint();
}

void RenderStack::setPosition(RenderBox* child, const StackPosition& position) {
  // A dynamic_cast because this static method can be handed any box, including one whose parent
  // data is not a stack's.
  auto* data = dynamic_cast<StackParentData*>(child->parentData());
  assert(data && "setPosition on a child that is not in a stack");
  // Without the assert, a child outside a stack is ignored; an unchanged position skips relayout.
  if (!data || data->position == position) return;
  data->position = position;
  // The position is consumed by the parent's layout, which sets the child's constraints and
  // offset, so the parent is the one dirtied.
  if (child->parent()) child->parent()->markNeedsLayout();
}

Size RenderStack::computeSize(const BoxConstraints& c, bool dry) const {
  // With no children the stack takes the biggest size when both sides are finite, else the
  // smallest; e.g. max 300×infinity yields the minimum size.
  if (!firstChild()) {
    Size biggest = c.biggest();
    return std::isfinite(biggest.width) && std::isfinite(biggest.height) ? biggest : c.smallest();
  }
  BoxConstraints nonPositioned;
  switch (fit_) {
    case StackFit::loose:
      nonPositioned = c.loosen();
      break;
    case StackFit::expand:
      // Expand forces every non-positioned child to exactly the biggest size; e.g. max 300×200
      // makes each of them 300×200.
      nonPositioned = BoxConstraints::tight(c.biggest());
      break;
    case StackFit::passthrough:
      nonPositioned = c;
      break;
  }
  bool hasNonPositioned = false;
  // Starting at the minimums keeps the result from dropping below them when every child is small.
  double width = c.minWidth;
  double height = c.minHeight;
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    if (positionOf(child).isPositioned()) continue;
    hasNonPositioned = true;
    Size s;
    // Dry mode must not lay children out, since it runs from const computeDryLayout.
    if (dry) {
      s = child->getDryLayout(nonPositioned);
    } else {
      child->layout(nonPositioned, /*parentUsesSize=*/true);
      s = child->size();
    }
    width = std::max(width, s.width);
    height = std::max(height, s.height);
  }
  // Non-positioned children decide the size; e.g. children 100×50 and 80×120 under loose 0..300
  // constraints give 100×120.
  if (hasNonPositioned) return c.constrain({width, height});
  // When every child is positioned the stack acts as if empty, except an infinite side falls back
  // to clamping 0×0 into the constraints.
  Size biggest = c.biggest();
  return std::isfinite(biggest.width) && std::isfinite(biggest.height) ? biggest
                                                                       : c.constrain(Size{});
}

// Must run after setSize, because edges are measured from size().
bool RenderStack::layoutPositionedChild(RenderBox* child, const StackPosition& p) {
  BoxConstraints cc;
  // Two opposite edges pin that axis and override width or height; e.g. stack 300 wide with left
  // 10 and right 20 gives a tight width of 270.
  if (p.left && p.right) {
    // Clamped at zero when the edges overlap.
    double w = std::max(0.0, size().width - *p.right - *p.left);
    cc.minWidth = cc.maxWidth = w;
  } else if (p.width) {
    cc.minWidth = cc.maxWidth = *p.width;
  }
  if (p.top && p.bottom) {
    double h = std::max(0.0, size().height - *p.bottom - *p.top);
    cc.minHeight = cc.maxHeight = h;
  } else if (p.height) {
    cc.minHeight = cc.maxHeight = *p.height;
  }
  child->layout(cc, /*parentUsesSize=*/true);
  Size s = child->size();
  Offset aligned = alignment_.inscribe(size(), s);
  // Left wins over right; with only right the child's right edge sits right units from the
  // stack's; e.g. width 300, right 20, child 50 gives x 230; with neither, alignment picks the
  // spot.
  double x = p.left ? *p.left : p.right ? size().width - *p.right - s.width : aligned.dx;
  double y = p.top ? *p.top : p.bottom ? size().height - *p.bottom - s.height : aligned.dy;
  setChildOffset(child, {x, y});
  // Any part outside the stack's rectangle counts as overflow.
  return x < 0 || y < 0 || x + s.width > size().width || y + s.height > size().height;
}

void RenderStack::performLayout() {
  // Reset each layout so an old overflow does not keep the clip.
  hasVisualOverflow_ = false;
  // This also lays out the non-positioned children, so their sizes are ready below.
  setSize(computeSize(constraints(), /*dry=*/false));
  for (RenderBox* child = firstChild(); child; child = childAfter(child)) {
    const StackPosition& p = positionOf(child);
    if (!p.isPositioned()) {
      setChildOffset(child, alignment_.inscribe(size(), child->size()));
    } else {
      // The call comes first in the || so every positioned child is laid out even after overflow
      // is found.
      hasVisualOverflow_ = layoutPositionedChild(child, p) || hasVisualOverflow_;
    }
  }
}

Size RenderStack::computeDryLayout(const BoxConstraints& c) const {
  return computeSize(c, /*dry=*/true);
}

// Intrinsics, like layout, ignore positioned children; with none the result is 0.
double RenderStack::computeMinIntrinsicWidth(double height) const {
  double r = 0;
  for (RenderBox* c = firstChild(); c; c = childAfter(c)) {
    if (!positionOf(c).isPositioned()) r = std::max(r, c->getMinIntrinsicWidth(height));
  }
  return r;
}
double RenderStack::computeMaxIntrinsicWidth(double height) const {
  double r = 0;
  for (RenderBox* c = firstChild(); c; c = childAfter(c)) {
    if (!positionOf(c).isPositioned()) r = std::max(r, c->getMaxIntrinsicWidth(height));
  }
  return r;
}
double RenderStack::computeMinIntrinsicHeight(double width) const {
  double r = 0;
  for (RenderBox* c = firstChild(); c; c = childAfter(c)) {
    if (!positionOf(c).isPositioned()) r = std::max(r, c->getMinIntrinsicHeight(width));
  }
  return r;
}
double RenderStack::computeMaxIntrinsicHeight(double width) const {
  double r = 0;
  for (RenderBox* c = firstChild(); c; c = childAfter(c)) {
    if (!positionOf(c).isPositioned()) r = std::max(r, c->getMaxIntrinsicHeight(width));
  }
  return r;
}

void RenderStack::paint(PaintingContext& context, Offset offset) {
  // Clip only when a child actually sticks out and clipping is enabled.
  if (hasVisualOverflow_ && clipBehavior_ != Clip::none) {
    context.pushClipRect(
        offset, Rect::fromOffsetSize({}, size()),
        [this](PaintingContext& c, Offset o) { defaultPaint(c, o); }, clipBehavior_);
    return;
  }
  defaultPaint(context, offset);
}

// RenderIndexedStack ------------------------------------------------------------------------------

RenderIndexedStack::RenderIndexedStack(std::optional<int> index, Alignment alignment, StackFit fit)
    : RenderStack(alignment, fit), index_(index) {}

void RenderIndexedStack::setIndex(std::optional<int> index) {
  if (index == index_) return;
  index_ = index;
  markNeedsLayout();
}

// Walks to the index'th child; an empty, negative or too-large index yields none, so nothing is
// painted or hit.
RenderBox* RenderIndexedStack::shownChild() const {
  if (!index_) return nullptr;
  int i = 0;
  for (RenderBox* c = firstChild(); c; c = childAfter(c), ++i) {
    if (i == *index_) return c;
  }
  return nullptr;
}

void RenderIndexedStack::paint(PaintingContext& context, Offset offset) {
  // Every child was still laid out, so the shown child's offset is current.
  if (RenderBox* c = shownChild()) context.paintChild(c, offset + childOffset(c));
}

bool RenderIndexedStack::hitTestChildren(HitTestResult& result, Offset position) {
  RenderBox* c = shownChild();
  return c && hitTestChild(result, c, position, childOffset(c));
}

}  // namespace ui
