/*
 * Records painting into one canvas and gives repaint-boundary children picture layers of their
 * own. paintChild either calls the child's paint with this same context, or, for a repaint
 * boundary, repaints that child's layer only when it is dirty or missing and then draws the layer
 * by reference at the offset. repaintCompositedChild paints into a fresh context at zero offset
 * and stores the finished display list on the layer. The push helpers that apply an effect put the
 * painter call between a canvas save and a restore, so the effect never reaches what is painted
 * after it.
 */
#include "ui/rendering/painting_context.h"

#include <cassert>

#include "ui/painting/layer.h"
#include "ui/painting/path.h"
#include "ui/rendering/render_object.h"

namespace ui {

void PaintingContext::paintChild(RenderObject* child, Offset offset) {
  assert(child && "paintChild needs a child");
  if (child->isRepaintBoundary()) {
    // A clean boundary's layer is reused as is, so repainting the parent does not repaint its
    // boundary children.
    if (child->needsPaint_ || !child->layer_) repaintCompositedChild(child);
    canvas_.drawLayer(child->layer_, offset);
    return;
  }
  child->needsPaint_ = false;
  child->paint(*this, offset);
}

void PaintingContext::repaintCompositedChild(RenderObject* child) {
  if (!child->layer_) child->layer_ = std::make_shared<PictureLayer>();
  PaintingContext context;
  child->needsPaint_ = false;
  // Zero offset because the parent positions the whole layer through drawLayer's offset.
  child->paint(context, Offset::zero());
  child->layer_->setDisplayList(context.finish(child->layer_.get()));
}

void PaintingContext::pushClipRect(Offset offset, const Rect& clipRect, const Painter& painter,
                                   Clip clipBehavior) {
  if (clipBehavior == Clip::none) {
    painter(*this, offset);
    return;
  }
  canvas_.save();
  // The second argument asks for anti-aliasing for every behaviour except hardEdge.
  canvas_.clipRect(clipRect.shift(offset), clipBehavior != Clip::hardEdge);
  painter(*this, offset);
  canvas_.restore();
}

void PaintingContext::pushClipRRect(Offset offset, const RRect& clipRRect, const Painter& painter,
                                    Clip clipBehavior) {
  if (clipBehavior == Clip::none) {
    painter(*this, offset);
    return;
  }
  canvas_.save();
  canvas_.clipRRect(clipRRect.shift(offset), clipBehavior != Clip::hardEdge);
  painter(*this, offset);
  canvas_.restore();
}

void PaintingContext::pushClipPath(Offset offset, const Path& clipPath, const Painter& painter,
                                   Clip clipBehavior) {
  if (clipBehavior == Clip::none) {
    painter(*this, offset);
    return;
  }
  canvas_.save();
  canvas_.clipPath(clipPath.shift(offset), clipBehavior != Clip::hardEdge);
  painter(*this, offset);
  canvas_.restore();
}

void PaintingContext::pushOpacity(Offset offset, int alpha, const Painter& painter) {
  if (alpha <= 0) return;
  if (alpha >= 255) {
    painter(*this, offset);
    return;
  }
  // Alpha 128 becomes a layer opacity of 128 / 255.0, about 0.502.
  canvas_.saveLayer(std::nullopt, alpha / 255.0);
  painter(*this, offset);
  canvas_.restore();
}

void PaintingContext::pushTransform(Offset offset, const Matrix& transform,
                                    const Painter& painter) {
  canvas_.save();
  // Translating to offset, applying the matrix and translating back makes it act in coordinates
  // whose origin is offset.
  canvas_.translate(offset.dx, offset.dy);
  canvas_.transform(transform);
  canvas_.translate(-offset.dx, -offset.dy);
  painter(*this, offset);
  canvas_.restore();
}

}  // namespace ui
