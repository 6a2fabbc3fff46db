#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/widgets/framework.h"

namespace ui {

// A spinning arc (indeterminate, when `value` is unset) or a ring filled to `value` (0..1), 36
// square, in the primary colour unless told otherwise. The stroke is centred on the box's edge.
class CircularProgressIndicator : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<double> value = {};
    std::optional<Color> backgroundColor = {};
    std::optional<Color> color = {};
    double strokeWidth = 4;
  };
  explicit CircularProgressIndicator(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

  // Where the indeterminate arc starts and how far it sweeps (radians) at the animation's value
  // `t` (0..1 over one 1333 × 2222 ms period).
  struct Arc {
    double start;
    double sweep;
  };
  static Arc indeterminateArc(double t);

 private:
  Args args_;
};

// A circle with a colour or a child (usually an initial or an icon) in its middle.
class CircleAvatar : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr child = {};
    std::optional<Color> backgroundColor = {};
    std::optional<Color> foregroundColor = {};
    std::optional<double> radius = {};  // 20 by default
  };
  explicit CircleAvatar(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
