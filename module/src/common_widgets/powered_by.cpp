/*
 * Builds a centred row with the caption "Powered by" in the theme's bodySmall with a fixed colour,
 * a 4-wide gap, and the SVG logo at logoPath_ drawn at size 12. constant() shares one instance
 * built with the default logo path.
 */
#include "module/src/common_widgets/powered_by.h"

#include "platform/widgets/svg_picture_widget.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

const ui::WidgetPtr& PoweredBy::constant() {
  // Built once, on the first call, with the default path; callers wanting another logo must
  // construct their own.
  static const ui::WidgetPtr instance = std::make_shared<const PoweredBy>();
  return instance;
}

ui::WidgetPtr PoweredBy::build(ui::BuildContext& context) const {
  ui::TextStyle recolour;
  recolour.color = ui::Color(0xFF4B84F6);
  return ui::make<ui::Row>({
      .mainAxisAlignment = ui::MainAxisAlignment::center,
      .crossAxisAlignment = ui::CrossAxisAlignment::center,
      .children =
          {
              ui::Text::plain("Powered by",
                              ui::Theme::of(context).textTheme.bodySmall.copyWith(recolour)),
              ui::make<ui::SizedBox>({.width = 4}),
              platform::SvgPictureWidget::asset(logoPath_, std::nullopt, 12),
          },
  });
}

}  // namespace velk
