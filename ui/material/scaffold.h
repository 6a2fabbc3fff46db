#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/widgets/framework.h"

namespace ui {

// The frame of a Material page: an app bar at the top, the body, and a bar at the bottom, on the
// theme's scaffold background. The body loses the status-bar padding under an app bar and the
// bottom padding above a bottom bar; it shrinks above the keyboard unless
// resizeToAvoidBottomInset is false.
class Scaffold : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr appBar = {};
    WidgetPtr body = {};
    WidgetPtr bottomNavigationBar = {};
    std::optional<Color> backgroundColor = {};
    bool resizeToAvoidBottomInset = true;
  };
  explicit Scaffold(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
