/*
 * Builds the placeholder for a missing video: a 260 by 164 box, padded 50 above and below, that
 * stacks a half-transparent beige panel with the empty-video glyph at size 85 under a centred grey
 * caption in the theme's titleMedium. constant() gives every caller the same instance, created on
 * the first call. The fixed box keeps this placeholder close in height to the 200-high player area
 * that CachedVideoPlayer otherwise shows, so a screen lays out similarly with or without a video.
 */
#include "module/src/common_widgets/video_player/empty_video.h"

#include "module/src/constants/styles.h"
#include "platform/widgets/svg_picture_widget.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/text.h"

namespace velk {

const ui::WidgetPtr& EmptyVideo::constant() {
  // A function-local static, initialised once on the first call; later calls return the same
  // pointer.
  static const ui::WidgetPtr instance = std::make_shared<const EmptyVideo>();
  return instance;
}

ui::WidgetPtr EmptyVideo::build(ui::BuildContext& context) const {
  // Starts from titleMedium so the caption follows the theme's font, overriding only colour and
  // weight.
  ui::TextStyle style = ui::Theme::of(context).textTheme.titleMedium.copyWith(
      {.color = kTextGreyColor, .fontWeight = ui::FontWeight::w800});
  // symmetric(0, 50) adds no side padding and 50 above and below the box.
  return ui::make<ui::Padding>(
      {
          .padding = ui::EdgeInsets::symmetric(0, 50),
          .child =
              ui::make<ui::SizedBox>(
                  {
                      .width = 260,
                      .height = 164,
                      .child =
                          ui::make<ui::Stack>(
                              {
                                  .children =
                                      {
                                          ui::make<ui::Container>(
                                              {
                                                  .decoration =
                                                      ui::BoxDecoration{
                                                          .color = kPanelBeigeColor.withAlpha(128),
                                                          .borderRadius = kSmallBorderRadiusCircular,
                                                      },
                                                  .child =
                                                      ui::make<ui::Center>(
                                                          {
                                                              .child =
                                                                  platform::
                                                                      SvgPictureWidget::asset(
                                                                          "assets/empty_video.svg",
                                                                          std::nullopt, 85),
                                                          }),
                                              }),
                                          ui::make<ui::Center>(
                                              {
                                                  .child = ui::make<ui::Text>({
                                                      .data = "No video found for this exercise",
                                                      .style = style,
                                                      .textAlign = ui::TextAlign::center,
                                                  }),
                                              }),
                                      },
                              }),
                  }),
      });
}

}  // namespace velk
