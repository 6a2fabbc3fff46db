/*
 * Builds an elevated button that shows either a white label or, while loading, a white spinner.
 */
#include "module/src/common_widgets/primary_button.h"

#include "module/src/constants/styles.h"
#include "ui/material/buttons.h"
#include "ui/material/progress_indicator.h"
#include "ui/widgets/text.h"

namespace velk {

ui::WidgetPtr PrimaryButton::build(ui::BuildContext&) const {
  if (args_.isLoading) {
    // No onPressed is passed, so the button stays disabled and taps during loading cannot fire the
    // action a second time.
    return ui::make<ui::ElevatedButton>({
        .style = ui::ButtonStyle{},
        .clipBehavior = ui::Clip::none,
        .child = ui::make<ui::CircularProgressIndicator>({.color = kWhiteColor}),
    });
  }
  return ui::make<ui::ElevatedButton>({
      .onPressed = args_.onPressed,
      .style = ui::ButtonStyle{},
      .clipBehavior = ui::Clip::none,
      .child = ui::Text::plain(args_.text, ui::TextStyle{.color = kWhiteColor}),
  });
}

}  // namespace velk
