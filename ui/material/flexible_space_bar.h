#pragma once

#include <optional>
#include <vector>

#include "ui/foundation/geometry.h"
#include "ui/widgets/framework.h"

namespace ui {

// How the background of a FlexibleSpaceBar moves as the bar collapses: a quarter as fast as the
// scroll (parallax), with it (pin), or not at all (none).
enum class CollapseMode { parallax, pin, none };
// What happens to the bar when it is pulled past its full height.
enum class StretchMode { zoomBackground, blurBackground, fadeTitle };

// What a collapsing app bar tells the FlexibleSpaceBar inside it at each frame.
class FlexibleSpaceBarSettings : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double toolbarOpacity = 1;
    double minExtent = 0;
    double maxExtent = 0;
    double currentExtent = 0;
    bool isScrolledUnder = false;
    WidgetPtr child = {};
  };
  explicit FlexibleSpaceBarSettings(Args args);
  const Args& args() const { return args_; }
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override;

 private:
  Args args_;
};

// The part of an app bar that grows and shrinks with it: a background that moves and fades as
// the bar collapses, and a title that shrinks from `expandedTitleScale` to its own size.
class FlexibleSpaceBar : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr title = {};
    WidgetPtr background = {};
    std::optional<bool> centerTitle = {};
    std::optional<EdgeInsets> titlePadding = {};
    CollapseMode collapseMode = CollapseMode::parallax;
    std::vector<StretchMode> stretchModes = {StretchMode::zoomBackground};
    double expandedTitleScale = 1.5;
  };
  explicit FlexibleSpaceBar(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

  // How far the bar has collapsed: 0 expanded, 1 at its min extent.
  static double collapseFraction(double minExtent, double maxExtent, double currentExtent);
  // The background's vertical offset for `mode` at the given extents.
  static double backgroundTop(CollapseMode mode, double minExtent, double maxExtent,
                              double currentExtent);
  // The background's opacity at the given extents.
  static double backgroundOpacity(double minExtent, double maxExtent, double currentExtent);

 private:
  Args args_;
};

}  // namespace ui
