#pragma once

#include <exception>
#include <string>

#include "ui/widgets/framework.h"

namespace velk {

// What a screen shows while its data loads: the default circular progress indicator, centred in
// the space it is given. One shared instance, so a rebuild that returns it keeps its animation.
class LoadingView : public ui::StatelessWidget {
 public:
  LoadingView() = default;
  static const ui::WidgetPtr& constant();
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "LoadingView"; }
};

// What a list screen shows when its data failed: "Error Occured " followed by the error's text
// form, centred, in the default text style.
class ListErrorView : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::exception_ptr error = {};
  };
  explicit ListErrorView(Args args) : StatelessWidget(args.key), error_(std::move(args.error)) {}
  // The text shown for `error`.
  static std::string textFor(const std::exception_ptr& error);
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "ListErrorView"; }

 private:
  std::exception_ptr error_;
};

}  // namespace velk
