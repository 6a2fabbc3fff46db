#pragma once

#include "ui/widgets/framework.h"

namespace velk {

// The stand-in for a missing video: the empty-video glyph on a beige 260 x 164 panel with
// "No video found for this exercise" over it, 50 of space above and below.
class EmptyVideo : public ui::StatelessWidget {
 public:
  EmptyVideo() = default;
  // The one shared instance.
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "EmptyVideo"; }
};

}  // namespace velk
