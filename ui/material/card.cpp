/*
 * Builds the card as a card-type Material inside a Padding margin, filling each unset argument
 * with a default: margin 4 all round, elevation 1, the theme's card and shadow colours, and a
 * borderless shape with corners rounded by 4.
 */
#include "ui/material/card.h"

#include "ui/material/material.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"

namespace ui {

WidgetPtr Card::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  ShapeBorderPtr shape = args_.shape;
  // With no shape given, a new rounded shape is made on every build.
  if (!shape) {
    shape = std::make_shared<RoundedRectangleBorder>(BorderSide::none(), BorderRadius::circular(4));
  }
  return make<Padding>({
      .padding = args_.margin.value_or(EdgeInsets::all(4)),
      .child = make<Material>({
          .type = MaterialType::card,
          .elevation = args_.elevation.value_or(1),
          .color = args_.color.value_or(theme.cardColor),
          .shadowColor = args_.shadowColor.value_or(theme.shadowColor),
          .shape = shape,
          .clipBehavior = args_.clipBehavior,
          .child = args_.child,
      }),
  });
}

}  // namespace ui
