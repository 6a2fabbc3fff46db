/*
 * Builds one exercise tile as a column exactly args_.width wide: a decorated card of args_.width
 * by args_.height holding a tappable, corner-clipped 55 by 55 picture of the exercise, then the
 * exercise's name centred below. The card and the caption are built first and put together at the
 * end, so the step numbers in the comments follow the layout, not the code.
 */
#include "module/src/features/prescriptions/presentation/widgets/exercise_item.h"

#include "module/src/common_widgets/cached_image.h"
#include "module/src/constants/styles.h"
#include "ui/material/ink_well.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

// Both the card and the column take args_.width, so the caption is centred under the card; the
// default Args have width and height 0, which gives a card with no area.
ui::WidgetPtr ExerciseItem::build(ui::BuildContext& context) const {
  // 2. The card: white, a beige rim and the module's soft shadow; the ink and the picture are
  // clipped to its rounded corners.
  ui::WidgetPtr tile =
      ui::make<ui::Ink>(
          {
              .decoration =
                  ui::BoxDecoration{
                      .color = kWhiteColor,
                      .border = ui::Border::all(kPanelBeigeColor, 2),
                      .borderRadius = kSmallBorderRadiusCircular,
                      .boxShadow = {ui::BoxShadow{.color = kShadowColor,
                                                  .offset = {0, 3},
                                                  .blurRadius = 6,
                                                  .spreadRadius = 0}},
                  },
              .width = args_.width,
              .height = args_.height,
              .child = ui::make<ui::InkWell>({
                  .onTap = args_.onTap,
                  .child = ui::make<ui::ClipRRect>({
                      .borderRadius = kSmallBorderRadiusCircular,
                      .clipBehavior = ui::Clip::antiAlias,
                      .child = ui::make<CachedImage>({
                          .imageUrl = args_.exercise.exerciseImage(),
                          .height = 55,
                          .width = 55,
                      }),
                  }),
              }),
          });

  // 3. The caption.
  ui::TextStyle captionChanges;
  // Only the weight is changed; colour and size come from the theme's labelMedium.
  captionChanges.fontWeight = ui::FontWeight::w600;
  // Centred in the column with an 8-point gap above, so the name sits just under the card.
  ui::WidgetPtr caption = ui::make<ui::Center>({
      .child = ui::make<ui::Padding>({
          .padding = ui::EdgeInsets{.top = 8},
          .child = ui::make<ui::Text>({
              .data = args_.exercise.name(),
              .style = ui::Theme::of(context).textTheme.labelMedium.copyWith(captionChanges),
              .textAlign = ui::TextAlign::center,
          }),
      }),
  });

  // 1. A column as wide as the tile.
  return ui::make<ui::SizedBox>({
      .width = args_.width,
      .child = ui::make<ui::Column>({
          .crossAxisAlignment = ui::CrossAxisAlignment::center,
          .children = {tile, caption},
      }),
  });
}

}  // namespace velk
