/*
 * Draws through replaceable CustomPainter objects around a proxied child: the background painter
 * before the child paints and the foreground painter after it. The painter setters compare the old
 * and new painters to decide whether to request a repaint, while a change of preferred size
 * requests layout. Without a child, the box sizes itself to the preferred size clamped by its
 * constraints. Hit testing treats the foreground painter as if it were a child and the background
 * painter as the box itself.
 */
#include "ui/rendering/render_custom_paint.h"

#include <typeinfo>

#include "ui/painting/display_list.h"
#include "ui/rendering/painting_context.h"

namespace ui {

namespace {

// The same pointer, including both null, needs no repaint. Adding or removing a painter always
// repaints. Otherwise a painter of a different dynamic type repaints, and one of the same type
// decides through shouldRepaint, which is given the old painter.
bool needsRepaint(const CustomPainterPtr& oldPainter, const CustomPainterPtr& newPainter) {
  if (oldPainter == newPainter) return false;
  if (!oldPainter || !newPainter) return true;
  const CustomPainter& before = *oldPainter;
  const CustomPainter& after = *newPainter;
  return typeid(before) != typeid(after) || after.shouldRepaint(before);
}

}  // namespace

RenderCustomPaint::RenderCustomPaint(CustomPainterPtr painter, CustomPainterPtr foregroundPainter,
                                     Size preferredSize, RenderBox* child)
    : RenderProxyBox(child),
      painter_(std::move(painter)),
      foregroundPainter_(std::move(foregroundPainter)),
      preferredSize_(preferredSize) {}

void RenderCustomPaint::setPainter(CustomPainterPtr painter) {
  bool repaint = needsRepaint(painter_, painter);
  painter_ = std::move(painter);
  if (repaint) markNeedsPaint();
}

void RenderCustomPaint::setForegroundPainter(CustomPainterPtr painter) {
  bool repaint = needsRepaint(foregroundPainter_, painter);
  foregroundPainter_ = std::move(painter);
  if (repaint) markNeedsPaint();
}

void RenderCustomPaint::setPreferredSize(Size size) {
  if (size == preferredSize_) return;
  preferredSize_ = size;
  markNeedsLayout();
}

void RenderCustomPaint::performLayout() {
  if (child()) {
    RenderProxyBox::performLayout();
  } else {
    // The preferred size is clamped by the constraints: preferred 200x50 under a max width of 100
    // gives 100x50.
    setSize(constraints().constrain(preferredSize_));
  }
}

Size RenderCustomPaint::computeDryLayout(const BoxConstraints& c) const {
  return child() ? RenderProxyBox::computeDryLayout(c) : c.constrain(preferredSize_);
}

void RenderCustomPaint::paintWith(const CustomPainter& painter, Canvas& canvas,
                                  Offset offset) const {
  // Painters draw in their own box's coordinates; the saves keep a careless painter's state
  // from leaking.
  int count = canvas.getSaveCount();
  // Saving before translating, then restoring to the earlier count, also pops any saves the
  // painter left unbalanced.
  canvas.save();
  canvas.translate(offset.dx, offset.dy);
  // The painter receives this box's size, and the canvas is translated so that its origin is the
  // box's top-left corner.
  painter.paint(canvas, size());
  canvas.restoreToCount(count);
}

void RenderCustomPaint::paint(PaintingContext& context, Offset offset) {
  if (painter_) paintWith(*painter_, context.canvas(), offset);
  RenderProxyBox::paint(context, offset);
  if (foregroundPainter_) paintWith(*foregroundPainter_, context.canvas(), offset);
}

bool RenderCustomPaint::hitTestSelf(Offset position) {
  // When the background painter gives no answer from hitTest, it claims the whole box. With no
  // background painter, the box itself never takes the hit.
  return painter_ && painter_->hitTest(position).value_or(true);
}

bool RenderCustomPaint::hitTestChildren(HitTestResult& result, Offset position) {
  // The foreground painter is checked before the child and counts as hit only when it answers
  // true, so its default of no answer lets hits fall through to the child.
  if (foregroundPainter_ && foregroundPainter_->hitTest(position).value_or(false)) return true;
  return RenderProxyBox::hitTestChildren(result, position);
}

}  // namespace ui
