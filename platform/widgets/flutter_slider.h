#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/painting/decoration.h"
#include "ui/widgets/framework.h"

namespace platform {

// The handle of a slider: a box of the slider's handler size, decorated, holding `child`.
// Unset, it is a white circle with a soft shadow.
struct FlutterSliderHandler {
  std::optional<ui::BoxDecoration> decoration = {};
  ui::WidgetPtr child = {};
};

// The bar under the handle: the inactive part along the whole width, the active part from the
// start to the handle.
struct FlutterSliderTrackBar {
  double activeTrackBarHeight = 3.5;
  double inactiveTrackBarHeight = 3;
  std::optional<ui::BoxDecoration> activeTrackBar = {};
  std::optional<ui::BoxDecoration> inactiveTrackBar = {};
  ui::Color activeDisabledTrackBarColor{0xFFB5B5B5};
  ui::Color inactiveDisabledTrackBarColor{0xFFE5E5E5};
};

// A one-handle horizontal slider over [min, max] in steps of `step`. Pressing or dragging
// anywhere on it moves the handle there (to the nearest step); `onDragging` hears every change
// of value while the pointer moves and `onDragCompleted` the value when it is released. Both get
// the handle index (0), the lower value (the handle's) and the upper value (`max` for one
// handle). The slider is handlerHeight × 1.8 high and as wide as it is allowed.
class FlutterSlider : public ui::StatefulWidget {
 public:
  using Callback = std::function<void(int handlerIndex, double lowerValue, double upperValue)>;
  struct Args {
    ui::KeyPtr key = {};
    std::vector<double> values = {};
    double min = 0;
    double max = 100;
    double step = 1;
    FlutterSliderHandler handler = {};
    double handlerWidth = 35;
    double handlerHeight = 35;
    FlutterSliderTrackBar trackBar = {};
    bool selectByTap = true;
    bool disabled = false;
    Callback onDragStarted = {};
    Callback onDragging = {};
    Callback onDragCompleted = {};
  };
  explicit FlutterSlider(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<ui::StateBase> createState() const override;

  // `value` moved to the nearest step from `min` and kept within [min, max].
  static double snap(double value, double min, double max, double step);

 private:
  Args args_;
};

}  // namespace platform
