#pragma once

#include "ui/widgets/framework.h"

namespace velk {

// The stand-in for an exercise picture that has no URL: the empty-video glyph on a beige panel
// with "No image found for this exercise." over it.
class EmptyImage : public ui::StatelessWidget {
 public:
  EmptyImage() = default;
  // The one shared instance.
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "EmptyImage"; }
};

}  // namespace velk
