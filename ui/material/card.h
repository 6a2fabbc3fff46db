#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/painting/decoration.h"
#include "ui/painting/paint.h"
#include "ui/widgets/framework.h"

namespace ui {

// A raised piece of card material with rounded corners and a margin round it.
class Card : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Color> color = {};
    std::optional<Color> shadowColor = {};
    std::optional<double> elevation = {};
    ShapeBorderPtr shape = {};
    std::optional<EdgeInsets> margin = {};
    Clip clipBehavior = Clip::none;
    WidgetPtr child = {};
  };
  explicit Card(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
