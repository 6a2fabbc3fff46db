#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "ui/foundation/geometry.h"
#include "ui/widgets/framework.h"

namespace platform {

// A PNG or JPEG picture from the assets folder ("assets/x.png"), as the platform's asset image
// shows it: nothing while it decodes (off the UI thread, through the image cache), then the
// picture at its own size, centred and scaled down (never up) to fit its box. Needs
// MediaServices from a MediaScope above (or the fallback).
class AssetPicture : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::string name = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    ui::Alignment alignment = ui::Alignment::center();
    // What shows when the asset cannot be read or decoded; nothing when unset.
    std::function<ui::WidgetPtr(ui::BuildContext&, std::exception_ptr)> errorBuilder = {};
  };
  explicit AssetPicture(Args args);
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace platform
