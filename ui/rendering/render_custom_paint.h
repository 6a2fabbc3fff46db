#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ui/foundation/geometry.h"
#include "ui/rendering/proxy_box.h"

namespace ui {

class Canvas;

// Paints on a canvas of a given size; a new painter replaces the old one when shouldRepaint
// says the picture differs.
class CustomPainter {
 public:
  virtual ~CustomPainter() = default;
  virtual void paint(Canvas& canvas, Size size) const = 0;
  // Whether a painter that replaces `oldDelegate` paints something else.
  virtual bool shouldRepaint(const CustomPainter& oldDelegate) const {
    (void)oldDelegate;
    return true;
  }
  // Whether `position` hits the picture; nothing means "the whole box".
  virtual std::optional<bool> hitTest(Offset position) const {
    (void)position;
    return std::nullopt;
  }
};
using CustomPainterPtr = std::shared_ptr<const CustomPainter>;

// A CustomPainter made of a callback.
class CallbackPainter : public CustomPainter {
 public:
  explicit CallbackPainter(std::function<void(Canvas&, Size)> onPaint)
      : onPaint_(std::move(onPaint)) {}
  void paint(Canvas& canvas, Size size) const override { onPaint_(canvas, size); }

 private:
  std::function<void(Canvas&, Size)> onPaint_;
};

// Paints with `painter` behind its child and `foregroundPainter` in front of it. Without a
// child it takes `preferredSize` within its constraints.
class RenderCustomPaint : public RenderProxyBox {
 public:
  explicit RenderCustomPaint(CustomPainterPtr painter = nullptr,
                             CustomPainterPtr foregroundPainter = nullptr,
                             Size preferredSize = Size::zero(), RenderBox* child = nullptr);

  const CustomPainterPtr& painter() const { return painter_; }
  void setPainter(CustomPainterPtr painter);
  const CustomPainterPtr& foregroundPainter() const { return foregroundPainter_; }
  void setForegroundPainter(CustomPainterPtr painter);
  void setPreferredSize(Size size);

  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  Size computeDryLayout(const BoxConstraints& constraints) const override;
  bool hitTestSelf(Offset position) override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  void paintWith(const CustomPainter& painter, Canvas& canvas, Offset offset) const;
  CustomPainterPtr painter_;
  CustomPainterPtr foregroundPainter_;
  Size preferredSize_;
};

}  // namespace ui
