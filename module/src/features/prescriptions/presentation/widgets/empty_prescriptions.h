#pragma once

#include <string>

#include "ui/widgets/framework.h"

namespace velk {

// What the prescriptions list shows for a user without prescriptions: a sliver that fills the
// rest of the viewport (and no more, so the view does not scroll past it) with two centred lines
// of text.
class EmptyPrescriptions : public ui::StatelessWidget {
 public:
  EmptyPrescriptions() = default;
  // The one shared instance.
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "EmptyPrescriptions"; }
};

}  // namespace velk
