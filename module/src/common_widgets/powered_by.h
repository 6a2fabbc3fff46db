#pragma once

#include <string>

#include "ui/widgets/framework.h"

namespace velk {

// The "Powered by" line with the blue logo, centred across the width.
class PoweredBy : public ui::StatelessWidget {
 public:
  explicit PoweredBy(std::string logoPath = "assets/velk_logo_blue.svg")
      : logoPath_(std::move(logoPath)) {}
  static const ui::WidgetPtr& constant();
  const std::string& logoPath() const { return logoPath_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "PoweredBy"; }

 private:
  std::string logoPath_;
};

}  // namespace velk
