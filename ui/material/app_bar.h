#pragma once

#include <optional>

#include "ui/foundation/color.h"
#include "ui/painting/decoration.h"
#include "ui/painting/text_style.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/icon.h"

namespace ui {

// The height of a toolbar.
constexpr double kToolbarHeight = 56;

// The bar at the top of a page: a leading button (the back button on a route that can go back),
// a title, actions, and an optional flexible space behind them, on material in the primary
// colour at elevation 4. Below the status bar when `primary`.
class AppBar : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr leading = {};
    bool automaticallyImplyLeading = true;
    WidgetPtr title = {};
    WidgetList actions = {};
    WidgetPtr flexibleSpace = {};
    std::optional<double> elevation = {};
    std::optional<Color> shadowColor = {};
    ShapeBorderPtr shape = {};
    std::optional<Color> backgroundColor = {};
    std::optional<Color> foregroundColor = {};
    std::optional<IconThemeData> iconTheme = {};
    std::optional<IconThemeData> actionsIconTheme = {};
    bool primary = true;
    std::optional<bool> centerTitle = {};
    std::optional<double> titleSpacing = {};
    double toolbarOpacity = 1;
    std::optional<double> toolbarHeight = {};
    std::optional<double> leadingWidth = {};
    std::optional<TextStyle> toolbarTextStyle = {};
    std::optional<TextStyle> titleTextStyle = {};
  };
  explicit AppBar(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  // The height the bar wants below the status bar.
  double preferredHeight() const { return args_.toolbarHeight.value_or(kToolbarHeight); }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// An app bar that lives in a CustomScrollView: it shrinks from `expandedHeight` (plus the status
// bar) to the toolbar as the content scrolls, and stays at the top when pinned.
class SliverAppBar : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr leading = {};
    bool automaticallyImplyLeading = true;
    WidgetPtr title = {};
    WidgetList actions = {};
    WidgetPtr flexibleSpace = {};
    std::optional<double> elevation = {};
    std::optional<Color> shadowColor = {};
    bool forceElevated = false;
    std::optional<Color> backgroundColor = {};
    std::optional<Color> foregroundColor = {};
    std::optional<IconThemeData> iconTheme = {};
    std::optional<IconThemeData> actionsIconTheme = {};
    bool primary = true;
    std::optional<bool> centerTitle = {};
    std::optional<double> titleSpacing = {};
    std::optional<double> collapsedHeight = {};
    std::optional<double> expandedHeight = {};
    bool floating = false;
    bool pinned = false;
    // Accepted for the shape of the interface; a floating bar here does not snap.
    bool snap = false;
    // Accepted for the shape of the interface; the header does not stretch on overscroll.
    bool stretch = false;
    ShapeBorderPtr shape = {};
    double toolbarHeight = kToolbarHeight;
    std::optional<double> leadingWidth = {};
    std::optional<TextStyle> toolbarTextStyle = {};
    std::optional<TextStyle> titleTextStyle = {};
  };
  explicit SliverAppBar(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

}  // namespace ui
