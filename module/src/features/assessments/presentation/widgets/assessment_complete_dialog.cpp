/*
 * Lays out the full-page content shown at the "switch sides" and "test complete" steps. It is one
 * centred column: a white rounded box with the video playing without controls, a large white
 * title, the caller's content, an optional white primary button, and a white text button. Every
 * text, widget and callback comes from `Args`, and the widget keeps no state of its own.
 */
#include "module/src/features/assessments/presentation/widgets/assessment_complete_dialog.h"

#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/constants/styles.h"
#include "ui/material/buttons.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/text.h"

namespace velk {

// The blocks are stacked top to bottom in a fixed order, with fixed gaps between them.
ui::WidgetPtr AssessmentCompleteDialog::build(ui::BuildContext& context) const {
  const ui::ThemeData& theme = ui::Theme::of(context);
  // The video box is 200 by 200. The gaps below it, below the title and below the content are 65,
  // 24 and 128, which leaves room above the buttons.
  ui::WidgetList children = {
      ui::make<ui::ClipRRect>(
          {
              .borderRadius = kSmallBorderRadiusCircular,
              .clipBehavior = ui::Clip::antiAlias,
              .child =
                  ui::make<ui::Container>(
                      {
                          .decoration =
                              ui::BoxDecoration{
                                  .color = kWhiteColor,
                                  .boxShadow = {ui::BoxShadow{.color = kShadowColor,
                                                              .offset = {0, 3},
                                                              .blurRadius = 6,
                                                              .spreadRadius = 0}},
                              },
                          .width = 200,
                          .height = 200,
                          .child = ui::make<CachedVideoPlayer>({
                              .videoUrl = args_.videoUrl,
                              .showControls = false,
                          }),
                      }),
          }),
      ui::make<ui::SizedBox>({.height = 65}),
      ui::make<ui::Text>({
          .data = args_.title,
          .style = theme.textTheme.displaySmall.copyWith(
              {.color = kWhiteColor, .fontWeight = ui::FontWeight::w800}),
          .textAlign = ui::TextAlign::center,
      }),
      ui::make<ui::SizedBox>({.height = 24}),
      ui::make<ui::Padding>({.padding = ui::EdgeInsets::symmetric(16, 0), .child = args_.content}),
      ui::make<ui::SizedBox>({.height = 128}),
  };
  // An empty `primaryAction` leaves out the whole primary button, not just its action, so the 16
  // gap then sits directly above the text button.
  if (args_.primaryAction) {
    children.push_back(ui::make<ui::ElevatedButton>({
        .onPressed = args_.primaryAction,
        .style = ui::ElevatedButton::styleFrom({
            .foregroundColor = theme.colorScheme.primary,
            .backgroundColor = kWhiteColor,
        }),
        .child = ui::Text::plain(args_.primaryLabel),
    }));
  }
  children.push_back(ui::make<ui::SizedBox>({.height = 16}));
  // The text button is always added, whatever `secondaryAction` holds.
  children.push_back(ui::make<ui::TextButton>({
      .onPressed = args_.secondaryAction,
      .style = ui::TextButton::styleFrom({.foregroundColor = kWhiteColor}),
      .child = ui::Text::plain(args_.secondaryLabel),
  }));
  // The outer padding keeps the column 8 from the page sides and centres it on both axes.
  return ui::make<ui::Padding>({
      .padding = ui::EdgeInsets::symmetric(8, 0),
      .child = ui::make<ui::Column>({
          .mainAxisAlignment = ui::MainAxisAlignment::center,
          .crossAxisAlignment = ui::CrossAxisAlignment::center,
          .children = std::move(children),
      }),
  });
}

}  // namespace velk
