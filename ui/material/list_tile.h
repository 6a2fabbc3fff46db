#pragma once

#include <functional>
#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/widgets/framework.h"

namespace ui {

// A row with a leading widget, a title, a subtitle and a trailing widget. Inside its content
// padding it is at least 56 high for one line, 72 for two and 88 for three (48, 64 and 76 when
// dense); two and three lines sit on fixed baselines, and lines that do not fit stack up.
class ListTile : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr leading = {};
    WidgetPtr title = {};
    WidgetPtr subtitle = {};
    WidgetPtr trailing = {};
    bool isThreeLine = false;
    bool dense = false;
    std::optional<EdgeInsets> contentPadding = {};
    bool enabled = true;
    std::function<void()> onTap = {};
    bool selected = false;
    std::optional<Color> selectedColor = {};
    std::optional<Color> iconColor = {};
    std::optional<Color> textColor = {};
    std::optional<Color> tileColor = {};
    double horizontalTitleGap = 16;
    double minVerticalPadding = 4;
    double minLeadingWidth = 40;
  };
  explicit ListTile(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
