/*
 * Roots a render tree: performLayout forces the child to exactly the logical size, hit testing
 * reports the view itself after its child, and prepareFrame flushes layout and then paint through
 * the pipeline owner so frame() can read the recorded display list from the view's layer.
 */
#include "ui/rendering/render_view.h"

#include <cassert>

#include "ui/painting/layer.h"
#include "ui/rendering/painting_context.h"

namespace ui {

RenderView::RenderView(Size logicalSize, double devicePixelRatio)
    : logicalSize_(logicalSize), devicePixelRatio_(devicePixelRatio) {}

void RenderView::setConfiguration(Size logicalSize, double devicePixelRatio) {
  if (logicalSize == logicalSize_ && devicePixelRatio == devicePixelRatio_) return;
  // A pixel-ratio change alone only repaints; a size change also relayouts.
  bool sizeChanged = logicalSize != logicalSize_;
  logicalSize_ = logicalSize;
  devicePixelRatio_ = devicePixelRatio;
  if (sizeChanged) markNeedsLayout();
  markNeedsPaint();
}

void RenderView::attach(PipelineOwner* owner) {
  RenderObjectWithChild::attach(owner);
  if (!relayoutBoundary()) scheduleInitialFrame();
}

void RenderView::performLayout() {
  setSize(logicalSize_);
  // The view's size never depends on the child, so the child is laid out without parentUsesSize.
  if (child()) child()->layout(BoxConstraints::tight(logicalSize_));
}

bool RenderView::hitTest(HitTestResult& result, Offset position) {
  if (child()) child()->hitTest(result, position);
  // The view is added after its child so deeper entries come first, and it always reports a hit.
  result.add(*this);
  return true;
}

void RenderView::paint(PaintingContext& context, Offset offset) {
  if (child()) context.paintChild(child(), offset);
}

std::shared_ptr<const DisplayList> RenderView::frame() const {
  return layer() ? layer()->displayList() : nullptr;
}

void RenderView::prepareFrame() {
  assert(owner() && "prepareFrame needs a pipeline owner");
  // Layout must flush first, since painting reads sizes and offsets.
  owner()->flushLayout();
  owner()->flushPaint();
}

}  // namespace ui
