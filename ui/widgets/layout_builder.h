#pragma once

#include <functional>

#include "ui/rendering/box_constraints.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// Builds its child during layout, from the constraints its parent gives (to choose a layout by
// the space available).
class LayoutBuilder : public RenderObjectWidget {
 public:
  using Builder = std::function<WidgetPtr(BuildContext&, const BoxConstraints&)>;
  struct Args {
    KeyPtr key = {};
    Builder builder = {};
  };
  explicit LayoutBuilder(Args args);
  const Builder& builder() const { return builder_; }
  std::unique_ptr<Element> createElement() const override;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;

 private:
  Builder builder_;
};

}  // namespace ui
