#pragma once

#include <string>

#include "ui/widgets/framework.h"

namespace ui {

// Shown in place of a subtree whose build failed: a red box with the failure's text.
class ErrorWidget : public Widget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string message = {};
  };
  explicit ErrorWidget(Args args);
  static WidgetPtr withDetails(const ErrorDetails& details);

  const std::string& message() const { return message_; }
  std::unique_ptr<Element> createElement() const override;

 private:
  std::string message_;
};

}  // namespace ui
