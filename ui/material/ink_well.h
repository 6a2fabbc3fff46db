#pragma once

#include <functional>
#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/gestures/tap.h"
#include "ui/material/material_state.h"
#include "ui/painting/decoration.h"
#include "ui/widgets/framework.h"

namespace ui {

// The shape of an ink well's highlight: its box (contained) or a circle round its centre.
enum class BoxHighlightShape { rectangle, circle };

// An area that reacts to touch with ink: a highlight while pressed and a splash that spreads
// from the touch point. The ink paints under the child, like ink on the material beneath it, so
// an opaque child hides it; clipped to `customBorder`, else `borderRadius`, else the box.
class InkWell : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::function<void()> onTap = {};
    std::function<void(const TapDownDetails&)> onTapDown = {};
    std::function<void()> onTapCancel = {};
    // Called with true when the highlight comes on and false when it goes.
    std::function<void(bool)> onHighlightChanged = {};
    std::optional<Color> highlightColor = {};
    std::optional<Color> splashColor = {};
    // When set, its pressed colour is used for both the highlight and the splash.
    MaterialStateProperty<Color> overlayColor = {};
    std::optional<BorderRadius> borderRadius = {};
    ShapeBorderPtr customBorder = {};
    BoxHighlightShape highlightShape = BoxHighlightShape::rectangle;
    // Whether the splash is clipped to the well (true) or spreads as a circle of `radius`.
    bool containedInkWell = true;
    std::optional<double> radius = {};
    WidgetPtr child = {};
  };
  explicit InkWell(Args args);
  const Args& args() const { return args_; }
  bool enabled() const { return args_.onTap || args_.onTapDown; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

// A decoration painted on the material under its child, below the ink of InkWells inside it.
class Ink : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<EdgeInsets> padding = {};
    std::optional<Color> color = {};
    std::optional<BoxDecoration> decoration = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    WidgetPtr child = {};
  };
  explicit Ink(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
