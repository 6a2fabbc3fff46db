#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/rendering/box_constraints.h"
#include "ui/widgets/framework.h"

namespace ui {

// An icon that reacts to presses with a circular splash, in a square of at least 48.
class IconButton : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<double> iconSize = {};
    EdgeInsets padding = EdgeInsets::all(8);
    Alignment alignment = Alignment::center();
    std::optional<double> splashRadius = {};
    std::optional<Color> color = {};
    std::optional<Color> disabledColor = {};
    std::function<void()> onPressed = {};
    std::optional<std::string> tooltip = {};
    std::optional<BoxConstraints> constraints = {};
    WidgetPtr icon = {};
  };
  explicit IconButton(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// The arrow that goes back a page: Navigator::maybePop on press.
class BackButton : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Color> color = {};
    std::function<void()> onPressed = {};  // replaces maybePop when set
  };
  explicit BackButton(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// The cross that closes a full-screen dialog: Navigator::maybePop on press.
class CloseButton : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Color> color = {};
    std::function<void()> onPressed = {};
  };
  explicit CloseButton(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
