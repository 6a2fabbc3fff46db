#pragma once

#include <functional>
#include <string>

#include "ui/widgets/framework.h"

namespace velk {

// The answering screen's confirm button in the theme's elevated style: a white label, or a
// white spinner (and no action) while `isLoading`. Disabled without `onPressed`.
class PrimaryButton : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::string text = {};
    std::function<void()> onPressed = {};
    bool isLoading = false;
  };
  explicit PrimaryButton(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "PrimaryButton"; }

 private:
  Args args_;
};

}  // namespace velk
