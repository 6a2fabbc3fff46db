/*
 * Builds the list screens' collapsing header as a pinned SliverAppBar whose flexible space holds
 * the title, with the subtitle as its background. One flag, read into `collapsed`, picks
 * everything that differs: the title style, the title padding and whether the bar's bottom corners
 * are rounded. The parts are built inner-first, title and background before the FlexibleSpaceBar,
 * and that before the bar, so each can be handed to the next.
 */
#include "module/src/common_widgets/custom_sliver_app_bar.h"

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/constants/styles.h"
#include "ui/material/app_bar.h"
#include "ui/material/flexible_space_bar.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace velk {

ui::WidgetPtr CustomSliverAppBar::build(ui::BuildContext& context) const {
  // Every branch below keys off this field; a true value gets the small title, the 16 padding and
  // the square bar.
  const bool collapsed = args_.isSliverAppBarExpanded;
  const ui::TextTheme& text = ui::Theme::of(context).textTheme;

  // 3. The title: small once collapsed, big and heavy with a shadow at the top of the list.
  ui::TextStyle titleStyle;
  if (collapsed) {
    ui::TextStyle white;
    white.color = kWhiteColor;
    // copyWith keeps the theme's font and size and overrides only what the local style sets, here
    // just the colour.
    titleStyle = text.titleSmall.copyWith(white);
  } else {
    ui::TextStyle big;
    big.color = kWhiteColor;
    big.fontWeight = ui::FontWeight::w900;
    big.shadows = std::vector<ui::Shadow>{
        {.color = kShadowColor, .offset = {0, 3}, .blurRadius = 6},
    };
    titleStyle = text.headlineMedium.copyWith(big);
  }

  // 4. The background: the subtitle below the title's place.
  ui::TextStyle subtitleStyle;
  // A caller's style replaces the default entirely; it is not merged with the white bodyMedium
  // style.
  if (args_.subtitleStyle) {
    subtitleStyle = *args_.subtitleStyle;
  } else {
    ui::TextStyle white;
    white.color = kWhiteColor;
    subtitleStyle = text.bodyMedium.copyWith(white);
  }
  // The 130-high spacer pushes the subtitle below where the expanded title sits, and the 60 of
  // side padding narrows it so a long subtitle wraps and stays centred.
  ui::WidgetPtr background = ui::make<ui::Stack>({
      .children = {ui::make<ui::Center>({
          .child = ui::make<ui::Column>({
              .mainAxisAlignment = ui::MainAxisAlignment::center,
              .children =
                  {
                      ui::make<ui::SizedBox>({.height = 130}),
                      ui::make<ui::Padding>({
                          .padding = ui::EdgeInsets::symmetric(60, 0),
                          .child = ui::make<ui::Text>({.data = args_.subtitle,
                                                       .style = subtitleStyle,
                                                       .textAlign = ui::TextAlign::center}),
                      }),
                  },
          }),
      })},
  });

  // 2. The flexible space: the title keeps its size while the header collapses.
  const double vertical = collapsed ? 16 : 80;
  // With expandedTitleScale at 1.0 the title is never scaled as the header shrinks; only the
  // padding moves it, 80 above and below while expanded and 16 once collapsed.
  ui::WidgetPtr flexibleSpace = ui::make<ui::FlexibleSpaceBar>({
      .title = ui::make<ui::Text>({.data = args_.title, .style = titleStyle}),
      .background = background,
      .centerTitle = true,
      .titlePadding = ui::EdgeInsets::symmetric(0, vertical),
      .collapseMode = ui::CollapseMode::parallax,
      .stretchModes = {ui::StretchMode::zoomBackground},
      .expandedTitleScale = 1.0,
  });

  // 1. The pinned bar, rounded at the bottom until it collapses.
  ui::ShapeBorderPtr shape;
  // Left null when collapsed, so the bar falls back to its default square shape.
  if (!collapsed) {
    shape = std::make_shared<const ui::RoundedRectangleBorder>(
        ui::BorderSide::none(),
        ui::BorderRadius::only(ui::Radius::zero(), ui::Radius::zero(), ui::Radius::circular(10),
                               ui::Radius::circular(10)));
  }
  ui::WidgetList actions;
  if (args_.showCloseButton) actions.push_back(CloseSdkButton::constant());
  // The bar is 200 high when expanded and keeps its 56-high toolbar pinned, so the flexible space
  // collapses through 144. forceElevated draws the elevation-6 shadow even while the list is at
  // the top.
  return ui::make<ui::SliverAppBar>({
      .actions = std::move(actions),
      .flexibleSpace = flexibleSpace,
      .elevation = 6,
      .forceElevated = true,
      .backgroundColor = args_.backgroundColor,
      .centerTitle = true,
      .expandedHeight = 200,
      .floating = false,
      .pinned = true,
      .snap = false,
      .stretch = false,
      .shape = shape,
      .toolbarHeight = 56,
  });
}

}  // namespace velk
