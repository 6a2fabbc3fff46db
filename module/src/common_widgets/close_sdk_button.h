#pragma once

#include "ui/widgets/framework.h"

namespace velk {

// The icon button that leaves the module: it asks the host to close the module (without waiting
// for an answer), then pops the module's navigator back to its first route.
class CloseSdkButton : public ui::StatelessWidget {
 public:
  CloseSdkButton() = default;
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "CloseSdkButton"; }
};

}  // namespace velk
