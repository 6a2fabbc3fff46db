#pragma once

#include <optional>
#include <string>

#include "ui/widgets/framework.h"

namespace velk {

// A network picture in a box of `width` x `height`, through the platform's cached network image:
// a spinner while it loads, the error icon when it fails, EmptyImage when there is no URL.
class CachedImage : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::optional<std::string> imageUrl = {};
    double height = 0;
    double width = 0;
  };
  explicit CachedImage(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "CachedImage"; }

 private:
  Args args_;
};

}  // namespace velk
