#pragma once

#include <functional>
#include <memory>

#include "ui/gestures/drag_details.h"
#include "ui/gestures/pointer_event.h"
#include "ui/gestures/tap.h"
#include "ui/rendering/proxy_box.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// Calls back with the raw pointer events that hit it.
class Listener : public SingleChildRenderObjectWidget {
 public:
  using Handler = std::function<void(const PointerEvent&)>;
  struct Args {
    KeyPtr key = {};
    Handler onPointerDown = {};
    Handler onPointerMove = {};
    Handler onPointerUp = {};
    Handler onPointerCancel = {};
    Handler onPointerSignal = {};
    HitTestBehavior behavior = HitTestBehavior::deferToChild;
    WidgetPtr child = {};
  };
  explicit Listener(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// Turns presses on its child into taps and drags, through recognizers that compete in the
// gesture arena (a tap loses to a drag once the pointer moves past the slop).
class GestureDetector : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::function<void()> onTap = {};
    std::function<void(const TapDownDetails&)> onTapDown = {};
    std::function<void(const TapUpDetails&)> onTapUp = {};
    std::function<void()> onTapCancel = {};
    std::function<void(const DragStartDetails&)> onVerticalDragStart = {};
    std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate = {};
    std::function<void(const DragEndDetails&)> onVerticalDragEnd = {};
    std::function<void()> onVerticalDragCancel = {};
    std::function<void(const DragStartDetails&)> onHorizontalDragStart = {};
    std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate = {};
    std::function<void(const DragEndDetails&)> onHorizontalDragEnd = {};
    std::function<void()> onHorizontalDragCancel = {};
    std::function<void(const DragStartDetails&)> onPanStart = {};
    std::function<void(const DragUpdateDetails&)> onPanUpdate = {};
    std::function<void(const DragEndDetails&)> onPanEnd = {};
    std::function<void()> onPanCancel = {};
    // Unset: opaque with no child, deferToChild with one.
    std::optional<HitTestBehavior> behavior = {};
    WidgetPtr child = {};
  };
  explicit GestureDetector(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

}  // namespace ui
