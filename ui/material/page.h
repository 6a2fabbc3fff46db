#pragma once

#include <functional>
#include <memory>

#include "ui/widgets/routes.h"

namespace ui {

// The page route of a Material app: the page slides in from the right over the previous one,
// which drifts left (a full-screen dialog rises from the bottom instead).
class MaterialPageRoute : public SlidePageRoute {
 public:
  struct Args {
    std::function<WidgetPtr(BuildContext&)> builder = {};
    RouteSettings settings = {};
    bool maintainState = true;
    bool fullscreenDialog = false;
  };
  explicit MaterialPageRoute(Args args);
  static std::shared_ptr<MaterialPageRoute> make(Args args) {
    return std::make_shared<MaterialPageRoute>(std::move(args));
  }
  bool fullscreenDialog() const { return fullscreenDialog_; }
  WidgetPtr buildTransitions(BuildContext& context, const AnimationPtr<double>& animation,
                             const AnimationPtr<double>& secondaryAnimation,
                             WidgetPtr child) override;

 private:
  bool fullscreenDialog_;
};

}  // namespace ui
