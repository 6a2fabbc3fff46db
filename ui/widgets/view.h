#pragma once

#include "ui/rendering/render_view.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// The root widget of a tree: its render object is the RenderView the engine lays out, paints
// and hit tests.
class View : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Size size = {};
    double devicePixelRatio = 1;
    WidgetPtr child = {};
  };
  explicit View(Args args)
      : SingleChildRenderObjectWidget(std::move(args.key), std::move(args.child)),
        size_(args.size),
        devicePixelRatio_(args.devicePixelRatio) {}

  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Size size_;
  double devicePixelRatio_;
};

}  // namespace ui
