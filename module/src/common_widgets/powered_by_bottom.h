#pragma once

#include "ui/widgets/framework.h"

namespace velk {

// The white bar at the bottom of a screen holding PoweredBy; with `showShadow` it casts a shadow
// upward onto the content above.
class PoweredByBottom : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    bool showShadow = false;
  };
  explicit PoweredByBottom(Args args) : StatelessWidget(args.key), showShadow_(args.showShadow) {}
  bool showShadow() const { return showShadow_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "PoweredByBottom"; }

 private:
  bool showShadow_;
};

}  // namespace velk
