/*
 * Builds a themed range slider over the platform's FlutterSlider and passes the caller's values,
 * bounds and drag callbacks through unchanged. Both tracks are 24 high with rounded corners and
 * share one shadow. The inactive track is plain beige, and the active one is a gradient from beige
 * at bottom-left to the theme's primary colour at top-right. The handle is a primary-coloured
 * circle holding two white chevrons, which chevrons sizes to fit it.
 */
#include "module/src/common_widgets/custom_slider.h"

#include <algorithm>
#include <string>

#include "module/src/constants/styles.h"
#include "platform/widgets/flutter_slider.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"

namespace velk {
namespace {

constexpr int kBackChevron = 0xE093;     // Icons.arrow_back_ios
constexpr int kForwardChevron = 0xE09C;  // Icons.arrow_forward_ios
constexpr ui::Color kTrackBeige{0xFFF6E0A6};
constexpr double kHandleSize = 35;

const ui::BoxShadow kSliderShadow{.color = kShadowColor, .offset = {0, 3}, .blurRadius = 6};

// The two chevrons, scaled to fit the handle whole (as a fitted box would) and then by 0.7.
ui::WidgetPtr chevrons(double iconSize) {
  double rowWidth = iconSize * 2;
  // With the default icon size 24 the row is 48 wide, so fit = min(1, 35/48, 35/24) ≈ 0.729 and
  // each icon is about 17.5. The row's width sets the fit whenever it is over 35.
  double fit = std::min(1.0, std::min(kHandleSize / rowWidth, kHandleSize / iconSize));
  double size = iconSize * fit;
  auto icon = [size](int codePoint) {
    return ui::make<ui::Icon>({
        .icon = ui::IconData{.codePoint = codePoint, .matchTextDirection = true},
        .size = size,
        .color = kWhiteColor,
    });
  };
  // The back chevron moves right by 8 × fit and the forward one left by 4 × fit, which brings them
  // 12 × fit closer before the whole row shrinks to 0.7.
  return ui::make<ui::Center>({
      .child = ui::Transform::scale(
          0.7, ui::make<ui::Row>({
                   .mainAxisAlignment = ui::MainAxisAlignment::start,
                   .mainAxisSize = ui::MainAxisSize::min,
                   .children = {ui::Transform::translate({8 * fit, 0}, icon(kBackChevron)),
                                ui::Transform::translate({-4 * fit, 0}, icon(kForwardChevron))},
               })),
  });
}

}  // namespace

ui::WidgetPtr CustomSlider::build(ui::BuildContext& context) const {
  ui::Color primary = ui::Theme::of(context).colorScheme.primary;
  // An icon theme without a size falls back to 24.
  double iconSize = ui::IconTheme::of(context).size.value_or(24);
  ui::BoxDecoration inactive{
      .color = kTrackBeige,
      .borderRadius = kBorderRadius,
      .boxShadow = {kSliderShadow},
  };
  ui::BoxDecoration active{
      .borderRadius = kBorderRadius,
      .boxShadow = {kSliderShadow},
      .gradient = ui::LinearGradient{.begin = ui::Alignment::bottomLeft(),
                                     .end = ui::Alignment::topRight(),
                                     .colors = {kTrackBeige, primary}},
  };
  return ui::make<platform::FlutterSlider>({
      .key = ui::ValueKey<std::string>::make("custom-slider"),
      .values = args_.values,
      .min = args_.min,
      .max = args_.max,
      .handler = {.decoration =
                      ui::BoxDecoration{
                          .color = primary,
                          .boxShadow = {kSliderShadow},
                          .shape = ui::BoxShape::circle,
                      },
                  .child = chevrons(iconSize)},
      .trackBar = {.activeTrackBarHeight = 24,
                   .inactiveTrackBarHeight = 24,
                   .activeTrackBar = active,
                   .inactiveTrackBar = inactive},
      .onDragging = args_.onDragging,
      .onDragCompleted = args_.onDragCompleted,
  });
}

}  // namespace velk
