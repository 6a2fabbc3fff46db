/*
 * Three single-child boxes share RenderShiftedBox, which paints, hit-tests and reports baselines
 * for the child at the offset stored in its parent data, and passes intrinsic queries straight to
 * the child. Each subclass's performLayout lays the child out with parentUsesSize and then sets
 * its own size from the child's; the aligning subclasses set the child's offset last, since
 * inscribe needs both sizes. Each computeDryLayout mirrors performLayout through getDryLayout and
 * sets no offsets. Setters compare first and mark layout only on a real change.
 */
#include "ui/rendering/shifted_box.h"

#include <algorithm>
#include <cassert>

#include "ui/rendering/painting_context.h"

namespace ui {

// RenderShiftedBox --------------------------------------------------------------------------------

void RenderShiftedBox::paint(PaintingContext& context, Offset offset) {
  // The child's offset is relative to this box, so it is added to the incoming one.
  if (child()) context.paintChild(child(), offset + childOffset(child()));
}

double RenderShiftedBox::computeMinIntrinsicWidth(double height) const {
  return child() ? child()->getMinIntrinsicWidth(height) : 0;
}
double RenderShiftedBox::computeMaxIntrinsicWidth(double height) const {
  return child() ? child()->getMaxIntrinsicWidth(height) : 0;
}
double RenderShiftedBox::computeMinIntrinsicHeight(double width) const {
  return child() ? child()->getMinIntrinsicHeight(width) : 0;
}
double RenderShiftedBox::computeMaxIntrinsicHeight(double width) const {
  return child() ? child()->getMaxIntrinsicHeight(width) : 0;
}

std::optional<double> RenderShiftedBox::computeDistanceToActualBaseline(
    TextBaseline baseline) const {
  if (!child()) return std::nullopt;
  // The child's baseline is moved by the child's vertical offset so it is measured from this box's
  // top; e.g. baseline 12 in a child at dy 8 gives 20.
  auto result = child()->getDistanceToBaseline(baseline, true);
  if (result) *result += childOffset(child()).dy;
  return result;
}

bool RenderShiftedBox::hitTestChildren(HitTestResult& result, Offset position) {
  return child() && hitTestChild(result, child(), position, childOffset(child()));
}

// RenderPadding -----------------------------------------------------------------------------------

RenderPadding::RenderPadding(EdgeInsets padding, RenderBox* child) : padding_(padding) {
  setChild(child);
}

void RenderPadding::setPadding(EdgeInsets padding) {
  if (padding == padding_) return;
  padding_ = padding;
  markNeedsLayout();
}

void RenderPadding::performLayout() {
  const BoxConstraints& c = constraints();
  if (!child()) {
    setSize(c.constrain(padding_.collapsedSize()));
    return;
  }
  // Deflating the constraints by the padding leaves room so child plus padding fits; the child
  // sits at the top-left inset.
  child()->layout(c.deflate(padding_), /*parentUsesSize=*/true);
  setChildOffset(child(), padding_.topLeft());
  Size s = child()->size();
  // E.g. a 100×40 child with 8 on every side gives 116×56, then clamped to the constraints.
  setSize(c.constrain({padding_.horizontal() + s.width, padding_.vertical() + s.height}));
}

Size RenderPadding::computeDryLayout(const BoxConstraints& c) const {
  if (!child()) return c.constrain(padding_.collapsedSize());
  Size s = child()->getDryLayout(c.deflate(padding_));
  return c.constrain({padding_.horizontal() + s.width, padding_.vertical() + s.height});
}

double RenderPadding::computeMinIntrinsicWidth(double height) const {
  // The child is asked at the height left after vertical padding, floored at 0, then horizontal
  // padding is added; e.g. height 50 with vertical padding 20 asks the child at 30.
  double inner =
      child() ? child()->getMinIntrinsicWidth(std::max(0.0, height - padding_.vertical())) : 0;
  return inner + padding_.horizontal();
}
double RenderPadding::computeMaxIntrinsicWidth(double height) const {
  double inner =
      child() ? child()->getMaxIntrinsicWidth(std::max(0.0, height - padding_.vertical())) : 0;
  return inner + padding_.horizontal();
}
double RenderPadding::computeMinIntrinsicHeight(double width) const {
  double inner =
      child() ? child()->getMinIntrinsicHeight(std::max(0.0, width - padding_.horizontal())) : 0;
  return inner + padding_.vertical();
}
double RenderPadding::computeMaxIntrinsicHeight(double width) const {
  double inner =
      child() ? child()->getMaxIntrinsicHeight(std::max(0.0, width - padding_.horizontal())) : 0;
  return inner + padding_.vertical();
}

// RenderPositionedBox -----------------------------------------------------------------------------

RenderPositionedBox::RenderPositionedBox(Alignment alignment, std::optional<double> widthFactor,
                                         std::optional<double> heightFactor, RenderBox* child)
    : alignment_(alignment), widthFactor_(widthFactor), heightFactor_(heightFactor) {
  // A negative factor would yield a negative size.
  assert((!widthFactor || *widthFactor >= 0) && (!heightFactor || *heightFactor >= 0) &&
         "size factors cannot be negative");
  setChild(child);
}

void RenderPositionedBox::setAlignment(Alignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  markNeedsLayout();
}

void RenderPositionedBox::setWidthFactor(std::optional<double> factor) {
  if (factor == widthFactor_) return;
  widthFactor_ = factor;
  markNeedsLayout();
}

void RenderPositionedBox::setHeightFactor(std::optional<double> factor) {
  if (factor == heightFactor_) return;
  heightFactor_ = factor;
  markNeedsLayout();
}

Size RenderPositionedBox::sizeFor(const BoxConstraints& c, std::optional<Size> childSize) const {
  // An axis shrink-wraps when it has a factor or is unbounded; otherwise it asks for infinity,
  // which constrain clamps to the maximum so the box fills the space.
  bool shrinkWrapWidth = widthFactor_.has_value() || !c.hasBoundedWidth();
  bool shrinkWrapHeight = heightFactor_.has_value() || !c.hasBoundedHeight();
  if (!childSize) {
    // Without a child, shrink-wrapped axes ask for 0, which clamps up to the minimum.
    return c.constrain({shrinkWrapWidth ? 0 : kInfinity, shrinkWrapHeight ? 0 : kInfinity});
  }
  // E.g. child 80 wide with widthFactor 2 under max 300 gives 160; with no factor and a bounded
  // max it gives 300.
  return c.constrain(
      {shrinkWrapWidth ? childSize->width * widthFactor_.value_or(1.0) : kInfinity,
       shrinkWrapHeight ? childSize->height * heightFactor_.value_or(1.0) : kInfinity});
}

void RenderPositionedBox::performLayout() {
  const BoxConstraints& c = constraints();
  if (!child()) {
    setSize(sizeFor(c, std::nullopt));
    return;
  }
  // Loosened so the child can be smaller than the box and be aligned inside it.
  child()->layout(c.loosen(), /*parentUsesSize=*/true);
  setSize(sizeFor(c, child()->size()));
  // After setSize, because inscribe needs the box's final size.
  setChildOffset(child(), alignment_.inscribe(size(), child()->size()));
}

Size RenderPositionedBox::computeDryLayout(const BoxConstraints& c) const {
  if (!child()) return sizeFor(c, std::nullopt);
  return sizeFor(c, child()->getDryLayout(c.loosen()));
}

// RenderFractionallySizedBox ----------------------------------------------------------------------

RenderFractionallySizedBox::RenderFractionallySizedBox(std::optional<double> widthFactor,
                                                       std::optional<double> heightFactor,
                                                       Alignment alignment, RenderBox* child)
    : widthFactor_(widthFactor), heightFactor_(heightFactor), alignment_(alignment) {
  setChild(child);
}

void RenderFractionallySizedBox::setWidthFactor(std::optional<double> factor) {
  if (factor == widthFactor_) return;
  widthFactor_ = factor;
  markNeedsLayout();
}

void RenderFractionallySizedBox::setHeightFactor(std::optional<double> factor) {
  if (factor == heightFactor_) return;
  heightFactor_ = factor;
  markNeedsLayout();
}

void RenderFractionallySizedBox::setAlignment(Alignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  markNeedsLayout();
}

// Each set factor makes its axis tight at that fraction of the incoming maximum; e.g. max width
// 400 with factor 0.5 gives a tight 200. Unset axes keep c's range.
BoxConstraints RenderFractionallySizedBox::childConstraints(const BoxConstraints& c) const {
  BoxConstraints out = c;
  if (widthFactor_) {
    double w = c.maxWidth * *widthFactor_;
    out.minWidth = out.maxWidth = w;
  }
  if (heightFactor_) {
    double h = c.maxHeight * *heightFactor_;
    out.minHeight = out.maxHeight = h;
  }
  return out;
}

void RenderFractionallySizedBox::performLayout() {
  const BoxConstraints& c = constraints();
  if (!child()) {
    // Clamping 0×0 into the child constraints gives the fraction on factored axes and the minimum
    // elsewhere, then that is clamped into c.
    setSize(c.constrain(childConstraints(c).constrain(Size::zero())));
    return;
  }
  child()->layout(childConstraints(c), /*parentUsesSize=*/true);
  // The child may exceed c (e.g. a factor above 1), so the box clamps its own size and alignment
  // may leave the child partly outside.
  setSize(c.constrain(child()->size()));
  setChildOffset(child(), alignment_.inscribe(size(), child()->size()));
}

Size RenderFractionallySizedBox::computeDryLayout(const BoxConstraints& c) const {
  if (!child()) return c.constrain(childConstraints(c).constrain(Size::zero()));
  return c.constrain(child()->getDryLayout(childConstraints(c)));
}

}  // namespace ui
