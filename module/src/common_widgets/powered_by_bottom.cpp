/*
 * Builds a 60-high white bar with the shared PoweredBy row centred in it, optionally casting a
 * shadow.
 */
#include "module/src/common_widgets/powered_by_bottom.h"

#include "module/src/common_widgets/powered_by.h"
#include "module/src/constants/styles.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"

namespace velk {

ui::WidgetPtr PoweredByBottom::build(ui::BuildContext&) const {
  std::vector<ui::BoxShadow> shadows;
  if (showShadow_) {
    // The negative y offset of -3 moves the shadow upward, onto the content above the bar rather
    // than below it.
    shadows.push_back(ui::BoxShadow{
        .color = kShadowColor, .offset = {0, -3}, .blurRadius = 6, .spreadRadius = 0});
  }
  // Uses PoweredBy::constant, so the bar always shows the default logo.
  return ui::make<ui::Container>({
      .decoration = ui::BoxDecoration{.color = kWhiteColor, .boxShadow = std::move(shadows)},
      .height = 60,
      .child = ui::make<ui::Center>({.child = PoweredBy::constant()}),
  });
}

}  // namespace velk
