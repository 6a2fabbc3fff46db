#pragma once

#include <functional>
#include <vector>

#include "ui/widgets/framework.h"

namespace velk {

// The styled one-handle slider of the slider answers: a primary-coloured handle with two
// chevrons on a 24-high rounded track, the active part shading from beige to primary. Carries
// the value key "custom-slider".
class CustomSlider : public ui::StatelessWidget {
 public:
  using Callback = std::function<void(int handlerIndex, double lowerValue, double upperValue)>;
  struct Args {
    ui::KeyPtr key = {};
    std::vector<double> values = {};
    double min = 0;
    double max = 0;
    Callback onDragging = {};
    Callback onDragCompleted = {};
  };
  explicit CustomSlider(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "CustomSlider"; }

 private:
  Args args_;
};

}  // namespace velk
