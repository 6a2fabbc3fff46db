#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/painting/decoration.h"
#include "ui/rendering/box_constraints.h"
#include "ui/widgets/framework.h"

namespace ui {

// Decorates, pads, sizes, aligns and spaces its child: margin outside, then constraints (and
// width and height), then the decoration or colour, then padding, then the alignment of the
// child. Without a child it is as big as allowed (unless unbounded or given a size).
class Container : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Alignment> alignment = {};
    std::optional<EdgeInsets> padding = {};
    std::optional<Color> color = {};
    std::optional<BoxDecoration> decoration = {};
    std::optional<BoxDecoration> foregroundDecoration = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    std::optional<BoxConstraints> constraints = {};
    std::optional<EdgeInsets> margin = {};
    std::optional<Matrix> transform = {};
    Clip clipBehavior = Clip::none;
    WidgetPtr child = {};
  };
  explicit Container(Args args);
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// Insets its child by the system padding (status bar, notch, home indicator) on the chosen sides,
// at least by `minimum`, and takes that padding out of the MediaQuery below it.
class SafeArea : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    EdgeInsets minimum = {};
    bool maintainBottomViewPadding = false;
    WidgetPtr child = {};
  };
  explicit SafeArea(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
