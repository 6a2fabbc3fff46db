#pragma once

#include "ui/widgets/framework.h"

namespace velk {

// The module's own menu: a branded app bar with the close button and two picture cards that open
// the assessments list (route "assessments") and the prescription categories (route
// "prescriptions").
class DirectoryScreen : public ui::StatefulWidget {
 public:
  DirectoryScreen() = default;
  static const ui::WidgetPtr& constant();
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "DirectoryScreen"; }
};

}  // namespace velk
