#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>

#include "ui/async/future.h"
#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/painting/decoration.h"
#include "ui/painting/paint.h"
#include "ui/painting/text_style.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/routes.h"

namespace ui {

// A card of dialog material at elevation 24, centred inside `insetPadding`, at least 280 wide.
class Dialog : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<Color> backgroundColor = {};
    std::optional<double> elevation = {};
    EdgeInsets insetPadding = EdgeInsets::symmetric(40, 24);
    Clip clipBehavior = Clip::none;
    ShapeBorderPtr shape = {};
    WidgetPtr child = {};
  };
  explicit Dialog(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// A dialog with a title, content and a row of actions at its end.
class AlertDialog : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr title = {};
    std::optional<EdgeInsets> titlePadding = {};
    std::optional<TextStyle> titleTextStyle = {};
    WidgetPtr content = {};
    EdgeInsets contentPadding = EdgeInsets::fromLTRB(24, 20, 24, 24);
    std::optional<TextStyle> contentTextStyle = {};
    WidgetList actions = {};
    EdgeInsets actionsPadding = EdgeInsets::all(8);
    double actionsSpacing = 8;
    std::optional<Color> backgroundColor = {};
    std::optional<double> elevation = {};
    ShapeBorderPtr shape = {};
    EdgeInsets insetPadding = EdgeInsets::symmetric(40, 24);
    Clip clipBehavior = Clip::none;
  };
  explicit AlertDialog(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// What showDialog takes.
struct DialogArgs {
  std::function<WidgetPtr(BuildContext&)> builder = {};
  bool barrierDismissible = true;
  Color barrierColor{0x8A000000};
  std::string barrierLabel = "Dismiss";
  bool useSafeArea = true;
  bool useRootNavigator = true;
  RouteSettings routeSettings = {};
};

// Shows the dialog `args.builder` builds over a dark barrier, fading it in over 150 ms; completes
// with the result the dialog's route is popped with (empty when the barrier dismissed it).
Future<std::any> showDialog(BuildContext& context, DialogArgs args);

}  // namespace ui
