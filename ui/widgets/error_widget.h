#pragma once

#include <string>

#include "ui/widgets/render_object_widget.h"

namespace ui {

// Shown in place of a subtree whose build failed: a red box as big as it may be, which takes
// the hits meant for what failed.
class ErrorWidget : public LeafRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string message = {};
  };
  explicit ErrorWidget(Args args);
  // The widget for a failure reported with `details`.
  static WidgetPtr withDetails(const ErrorDetails& details);

  const std::string& message() const { return message_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;

 private:
  std::string message_;
};

}  // namespace ui
