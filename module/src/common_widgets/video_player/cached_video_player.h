#pragma once

#include <optional>
#include <string>

#include "providers/widgets/consumer.h"
#include "ui/widgets/framework.h"

namespace velk {

// The 200-high video area of the screens: EmptyVideo without a URL; otherwise the URL's shared
// controller from videoPlayerControllerNotifierProvider as a spinner, an error text or a
// VideoPlayerWidget.
class CachedVideoPlayer : public ui::StatelessWidget {
 public:
  struct Args {
    ui::KeyPtr key = {};
    std::optional<std::string> videoUrl = {};
    bool showControls = true;
  };
  explicit CachedVideoPlayer(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  ui::WidgetPtr build(ui::BuildContext& context) const override;
  std::string typeName() const override { return "CachedVideoPlayer"; }

 private:
  Args args_;
};

}  // namespace velk
