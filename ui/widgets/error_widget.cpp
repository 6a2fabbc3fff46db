#include "ui/widgets/error_widget.h"

namespace ui {

ErrorWidget::ErrorWidget(Args args)
    : Widget(std::move(args.key)), message_(std::move(args.message)) {}

WidgetPtr ErrorWidget::withDetails(const ErrorDetails& details) {
  return make<ErrorWidget>({.message = details.message()});
}

std::unique_ptr<Element> ErrorWidget::createElement() const {
  return std::make_unique<Element>(self());
}

}  // namespace ui
