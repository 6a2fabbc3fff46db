/*
 * Builds the placeholder for an exercise with no picture: a half-transparent beige panel holding
 * the empty-video glyph, with a grey, heavy caption centred over it. The Stack layers the text
 * over the panel, so the caption sits on top of the glyph. constant() hands out one lazily made
 * instance for every caller.
 */
#include "module/src/common_widgets/empty_image.h"

#include "module/src/constants/styles.h"
#include "platform/widgets/svg_picture_widget.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/text.h"

namespace velk {

const ui::WidgetPtr& EmptyImage::constant() {
  // A function-local static is created on the first call and reused afterwards, so every caller
  // gets the same pointer.
  static const ui::WidgetPtr instance = std::make_shared<const EmptyImage>();
  return instance;
}

ui::WidgetPtr EmptyImage::build(ui::BuildContext& context) const {
  const ui::ThemeData& theme = ui::Theme::of(context);
  // Starts from the theme's bodySmall so the caption follows the app's font, overriding only the
  // colour and the weight.
  ui::TextStyle style = theme.textTheme.bodySmall.copyWith(
      {.color = kTextGreyColor, .fontWeight = ui::FontWeight::w800});
  // The panel comes first in the children, so it is painted under the centred text.
  return ui::make<ui::Stack>(
      {
          .children =
              {
                  ui::make<ui::Container>({
                      .decoration =
                          ui::BoxDecoration{
                              .color = kPanelBeigeColor.withAlpha(128),
                              .borderRadius = kSmallBorderRadiusCircular,
                          },
                      .child = ui::make<ui::Center>({
                          .child = ui::make<ui::Padding>({
                              .padding = ui::EdgeInsets::all(8),
                              .child = platform::SvgPictureWidget::asset("assets/empty_video.svg"),
                          }),
                      }),
                  }),
                  ui::make<ui::Center>(
                      {
                          .child =
                              ui::make<ui::Text>(
                                  {
                                      .data = "No image found for this exercise.",
                                      .style = style,
                                      .textAlign = ui::TextAlign::center,
                                  }),
                      }),
              },
      });
}

}  // namespace velk
