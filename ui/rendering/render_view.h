#pragma once

#include <memory>

#include "ui/foundation/geometry.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/render_object_with_child.h"

namespace ui {

class DisplayList;
class PaintingContext;
class PictureLayer;

// The root of a render tree: sizes its child to the view's logical size and is always a repaint
// boundary, so a frame is its layer.
class RenderView : public RenderObjectWithChild<RenderBox, RenderBox> {
 public:
  explicit RenderView(Size logicalSize = {}, double devicePixelRatio = 1.0);

  Size logicalSize() const { return logicalSize_; }
  double devicePixelRatio() const { return devicePixelRatio_; }
  void setConfiguration(Size logicalSize, double devicePixelRatio);

  bool isRepaintBoundary() const override { return true; }
  void attach(PipelineOwner* owner) override;
  bool hitTest(HitTestResult& result, Offset position) override;
  void paint(PaintingContext& context, Offset offset) override;
  // The frame's display list, recorded by the last flushPaint (null before the first frame).
  std::shared_ptr<const DisplayList> frame() const;
  // Lays out and paints an attached tree until nothing is dirty (handy for tests).
  void prepareFrame();

 protected:
  void performLayout() override;

 private:
  Size logicalSize_;
  double devicePixelRatio_;
};

}  // namespace ui
