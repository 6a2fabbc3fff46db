/*
 * Builds the two placeholders of the list screens: a centred progress indicator shared as one
 * instance, and a centred error text.
 */
#include "module/src/features/assessments/presentation/widgets/loading_view.h"

#include <memory>

#include "module/src/utils/exception.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

const ui::WidgetPtr& LoadingView::constant() {
  // A function-local static, built on the first call; every later call returns the same pointer.
  static const ui::WidgetPtr instance = std::make_shared<const LoadingView>();
  return instance;
}

ui::WidgetPtr LoadingView::build(ui::BuildContext&) const {
  return ui::make<ui::Center>({.child = ui::make<ui::CircularProgressIndicator>({})});
}

std::string ListErrorView::textFor(const std::exception_ptr& error) {
  // The fixed prefix, ending in a space, comes before the error's text form.
  return "Error Occured " + textForm(error);
}

ui::WidgetPtr ListErrorView::build(ui::BuildContext&) const {
  return ui::make<ui::Center>({.child = ui::Text::plain(textFor(error_))});
}

}  // namespace velk
