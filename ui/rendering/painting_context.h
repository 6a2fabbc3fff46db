#pragma once

#include <functional>
#include <memory>

#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/painting/display_list.h"
#include "ui/painting/paint.h"

namespace ui {

class Path;
class PictureLayer;
class RenderObject;

// Where render objects paint: a canvas recording the display list of one layer. Children that
// are repaint boundaries get layers of their own, which this context draws by reference.
class PaintingContext {
 public:
  using Painter = std::function<void(PaintingContext& context, Offset offset)>;

  PaintingContext() = default;

  Canvas& canvas() { return canvas_; }
  // Paints `child` with its top-left at `offset`: in place, or as a reference to its layer when
  // it is a repaint boundary (repainting the layer first if it is dirty).
  void paintChild(RenderObject* child, Offset offset);

  // Each push runs `painter` with the effect applied around it. Bounds and shapes are relative to
  // `offset`.
  void pushClipRect(Offset offset, const Rect& clipRect, const Painter& painter,
                    Clip clipBehavior = Clip::hardEdge);
  void pushClipRRect(Offset offset, const RRect& clipRRect, const Painter& painter,
                     Clip clipBehavior = Clip::antiAlias);
  void pushClipPath(Offset offset, const Path& clipPath, const Painter& painter,
                    Clip clipBehavior = Clip::antiAlias);
  // `alpha` is 0..255; 0 paints nothing and 255 paints without a group.
  void pushOpacity(Offset offset, int alpha, const Painter& painter);
  // `transform` applies in the coordinates whose origin is `offset`.
  void pushTransform(Offset offset, const Matrix& transform, const Painter& painter);

  // Repaints a repaint boundary (or the root) into its own layer, creating the layer if needed.
  static void repaintCompositedChild(RenderObject* child);

  // Ends recording and hands out what was painted.
  // `owner` as for Canvas::finish.
  std::shared_ptr<const DisplayList> finish(const void* owner = nullptr) {
    return canvas_.finish(owner);
  }

 private:
  Canvas canvas_;
};

}  // namespace ui
