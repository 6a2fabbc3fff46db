#pragma once

#include <optional>
#include <string>

#include "ui/material/theme_data.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/navigator.h"

namespace ui {

// The root of a Material application: the theme, the default text and icon styles, and a
// Navigator whose first route (named "/") shows `home`.
class MaterialApp : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string title = {};
    std::optional<ThemeData> theme = {};
    WidgetPtr home = {};
    // Routes for names other than "/" (pushNamed).
    RouteFactory onGenerateRoute = {};
  };
  explicit MaterialApp(Args args);
  const Args& args() const { return args_; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
  RouteFactory routeFactory_;
};

}  // namespace ui
