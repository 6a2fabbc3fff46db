/*
 * Draws the two answer pickers, the drop-down and the multiple choice, for one assessment. Both
 * watch the confirm controller that the provider family keys by the assessment, and both mark as
 * picked the option equal to that controller's current value. Their callbacks read the
 * controller's notifier through the provider container when they run, and write the new pick with
 * `setAssessmentValue`. The drop-down clears the answer when its open panel is tapped. The
 * multiple choice only ever sets an answer.
 */
#include "module/src/features/assessments/presentation/widgets/assessment_type_choice.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "module/src/common_widgets/cached_image.h"
#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_controller.h"
#include "module/src/features/assessments/presentation/widgets/custom_expansion_panel.h"
#include "ui/material/buttons.h"
#include "ui/material/list_tile.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/scroll_controller.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

// The orange fill and border of the picked multiple choice button.
constexpr ui::Color kPickedBackground{0xBFF58E65};
constexpr ui::Color kPickedBorder{0xFFF58E65};

// Whether `option` is the answer being picked.
bool isPicked(const AssessmentConfirmState& state, const AvailableAssessmentValue& option) {
  // Picking works by value equality, so the same option taken from another copy of the assessment
  // still counts as picked.
  return state.currentAvailableAssessmentValue() == option;
}

}  // namespace

ui::WidgetPtr AssessmentTypeDropDown::build(ui::BuildContext& context,
                                            providers::WidgetRef& ref) const {
  // 1. The answer state and the theme.
  const AssessmentConfirmState state = ref.watch(assessmentConfirmControllerProvider(assessment_));
  const ui::ThemeData& theme = ui::Theme::of(context);
  const ui::Color primary = theme.colorScheme.primary;
  const ui::TextStyle bodySmall = theme.textTheme.bodySmall;
  // 2. One panel per option.
  const auto options = assessment_.availableAssessmentValues();
  std::vector<CustomExpansionPanel> panels;
  for (const AvailableAssessmentValue& option : options) {
    // The description is copied so that the header lambda owns its text after this loop moves on.
    const std::string description = option.description();
    // Whether a panel is open comes only from the state, not from the panel itself: with no
    // answer, every panel is closed.
    panels.push_back(CustomExpansionPanel{
        .headerBuilder = [description, bodySmall](ui::BuildContext&, bool) -> ui::WidgetPtr {
          return ui::make<ui::ListTile>({
              .title = ui::make<ui::Text>({.data = description, .style = bodySmall}),
              .contentPadding = ui::EdgeInsets::symmetric(16, 8),
          });
        },
        .body = ui::make<ui::ClipRRect>({
            .borderRadius =
                ui::BorderRadius::only({}, {}, ui::Radius::circular(10), ui::Radius::circular(10)),
            .clipBehavior = ui::Clip::antiAlias,
            .child = ui::make<ui::Container>({
                .color = kWhiteColor,
                .width = ui::kInfinity,
                .child = ui::make<CachedImage>({
                    .imageUrl = option.assessmentValueImage(),
                    .height = 160,
                    .width = 55,
                }),
            }),
        }),
        .isExpanded = isPicked(state, option),
        .collapsedIconColor = primary,
    });
  }
  // 3.-4. A tap on an open panel clears the answer; on a closed one picks its option.
  Assessment assessment = assessment_;
  // The callback reads the notifier at tap time through this container. It does not use the state
  // watched in this build.
  providers::ProviderContainer* container = &ref.container();
  return ui::make<ui::SingleChildScrollView>({
      .child = ui::make<CustomExpansionPanelList>({
          .children = std::move(panels),
          .expansionCallback =
              [container, assessment](int index, bool isExpanded) {
                auto controller =
                    container->read(assessmentConfirmControllerProvider(assessment).notifier());
                // `isExpanded` is the panel's state before the tap. For example, with option 1
                // open, tapping 1 clears the answer, and tapping 2 picks 2, so on the rebuild only
                // 2 is open.
                if (isExpanded) {
                  controller->setAssessmentValue(std::nullopt);
                } else {
                  // Panels were built in option order, so the panel index is also the option
                  // index.
                  controller->setAssessmentValue(
                      assessment.availableAssessmentValues()[static_cast<std::size_t>(index)]);
                }
              },
          .animationDuration = ui::milliseconds(200),
          .expandedHeaderPadding = ui::EdgeInsets{},
      }),
  });
}

ui::WidgetPtr AssessmentTypeMultipleChoice::build(ui::BuildContext&,
                                                  providers::WidgetRef& ref) const {
  // 1. The answer state.
  const AssessmentConfirmState state = ref.watch(assessmentConfirmControllerProvider(assessment_));
  // 2.-3. The video above a grid of option buttons, the picked one orange.
  const auto options = assessment_.availableAssessmentValues();
  // One border shape is shared by every button.
  const auto shape = std::make_shared<const ui::RoundedRectangleBorder>(ui::BorderSide::none(),
                                                                        kSmallBorderRadiusCircular);
  Assessment assessment = assessment_;
  providers::ProviderContainer* container = &ref.container();
  // 4. A press picks this option, again if it already is the answer.
  auto button = [container, assessment, state, shape](ui::BuildContext&,
                                                      int index) -> ui::WidgetPtr {
    const AvailableAssessmentValue option =
        assessment.availableAssessmentValues()[static_cast<std::size_t>(index)];
    // Only the matching button is drawn orange with a 2-wide border. The others are beige with
    // grey text.
    const bool picked = isPicked(state, option);
    return ui::make<ui::ElevatedButton>({
        .onPressed =
            [container, assessment, option] {
              // Pressing the picked button sets the same value again. Unlike the drop-down, this
              // picker never clears the answer.
              container->read(assessmentConfirmControllerProvider(assessment).notifier())
                  ->setAssessmentValue(option);
            },
        .style = ui::ElevatedButton::styleFrom({
            .foregroundColor = picked ? kWhiteColor : kTextGreyColor,
            .backgroundColor = picked ? kPickedBackground : kPanelBeigeColor,
            .textStyle = ui::TextStyle{.fontSize = 12},
            .side = picked ? ui::BorderSide{kPickedBorder, 2, ui::BorderStyle::solid}
                           : ui::BorderSide::none(),
            .shape = shape,
        }),
        .child = ui::Text::plain(option.description()),
    });
  };
  // The grid does not scroll and shrink-wraps its rows, so it takes its full height inside the
  // column. For example, 5 options make 3 rows: 3 × 75 + 2 × 16 = 257, plus the vertical padding.
  return ui::make<ui::Column>({
      .children =
          {
              ui::make<CachedVideoPlayer>({
                  .videoUrl = assessment_.assessmentVideo(),
                  .showControls = true,
              }),
              ui::make<ui::GridView>({
                  .physics = ui::NeverScrollableScrollPhysics::make(),
                  .shrinkWrap = true,
                  .padding = ui::EdgeInsets::symmetric(16, 8),
                  .gridDelegate = {.crossAxisCount = 2,
                                   .mainAxisSpacing = 16,
                                   .crossAxisSpacing = 8,
                                   .mainAxisExtent = 75},
                  .itemBuilder = std::move(button),
                  .itemCount = static_cast<int>(options.size()),
              }),
          },
  });
}

}  // namespace velk
