/*
 * Shows one assessment before it is answered. AssessmentPreviewScreen watches the preview
 * controller of its id and the starting page. It turns the controller's state into a loading view,
 * a centred error text or an AssessmentSliderItem. The item shows the label, the instruction video
 * with controls and the cues. Its "Input score" button pushes AssessmentConfirmScreen for the same
 * assessment on a new page route.
 */
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen.h"

#include <memory>
#include <utility>
#include <vector>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/instructions_list.h"
#include "module/src/common_widgets/powered_by.h"
#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_screen.h"
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen_controller.h"
#include "module/src/features/assessments/presentation/widgets/loading_view.h"
#include "module/src/persistence/module_keys_manager.h"
#include "module/src/utils/exception.h"
#include "ui/material/app_bar.h"
#include "ui/material/buttons.h"
#include "ui/material/page.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text.h"

namespace velk {

ui::WidgetPtr AssessmentPreviewScreen::build(ui::BuildContext&, providers::WidgetRef& ref) const {
  // 1.-2. The assessment of this id and the starting page.
  const AssessmentPreviewState state =
      ref.watch(assessmentPreviewScreenControllerProvider(assessmentId_));
  // Only the starting page is selected from the module keys, so this is the one field the screen
  // depends on.
  const std::string startingPage = ref.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.startingPage(); }));
  // 3. The page.
  ui::WidgetList actions;
  // The close button is left out only when the starting page is "velkModuleMenu", as on the
  // answering screen.
  if (startingPage != "velkModuleMenu") actions.push_back(CloseSdkButton::constant());
  // when() picks one of three builders: the data builder with the loaded assessment, the error
  // builder with the error and a second string it ignores, or the loading builder with nothing.
  ui::WidgetPtr body = state.when(
      [](const Assessment& assessment) -> ui::WidgetPtr {
        return ui::make<AssessmentSliderItem>({.assessment = assessment});
      },
      [](const std::exception_ptr& error, const std::string&) -> ui::WidgetPtr {
        // The error's text form is shown centred in place of the body.
        return ui::make<ui::Center>({.child = ui::Text::plain(textForm(error))});
      },
      []() -> ui::WidgetPtr { return LoadingView::constant(); });
  return ui::make<ui::Scaffold>({
      .appBar = ui::make<ui::AppBar>({
          .title = ui::Text::plain("ASSESSMENTS"),
          .actions = std::move(actions),
      }),
      .body = ui::make<ui::SafeArea>({.child = std::move(body)}),
      .resizeToAvoidBottomInset = false,
  });
}

ui::WidgetPtr AssessmentSliderItem::build(ui::BuildContext& context) const {
  const ui::ThemeData& theme = ui::Theme::of(context);
  // The cues are copied into a vector of strings, which is then moved into InstructionsList.
  const auto cues = assessment_.cues();
  std::vector<std::string> items(cues.begin(), cues.end());
  // The button handler runs after build returns, so it holds its own copy of the assessment and a
  // pointer to this build's context.
  Assessment assessment = assessment_;
  ui::BuildContext* pressed = &context;
  return ui::make<ui::Padding>(
      {
          .padding = ui::EdgeInsets::symmetric(16, 0),
          .child =
              ui::make<ui::Column>(
                  {
                      .children =
                          {
                              ui::make<ui::SizedBox>({.height = 32}),
                              ui::make<ui::Text>({
                                  .data = assessment_.label(),
                                  .style = theme.textTheme.headlineSmall.copyWith(
                                      {.fontWeight = ui::FontWeight::w800}),
                                  .textAlign = ui::TextAlign::center,
                              }),
                              ui::make<CachedVideoPlayer>(
                                  {
                                      .videoUrl = assessment_.assessmentVideo(),
                                      .showControls = true,
                                  }),
                              ui::make<ui::Expanded>(
                                  {
                                      .child =
                                          ui::make<InstructionsList>(
                                              {
                                                  .items = std::move(items),
                                                  .color = theme.colorScheme.primary,
                                              }),
                                  }),
                              ui::make<ui::ElevatedButton>(
                                  {
                                      .onPressed =
                                          [pressed, assessment] {
                                            // Each tap pushes a new page whose builder makes a
                                            // fresh AssessmentConfirmScreen from the captured
                                            // copy.
                                            ui::Navigator::push(
                                                *pressed,
                                                ui::MaterialPageRoute::make({
                                                    .builder =
                                                        [assessment](ui::BuildContext&) {
                                                          return ui::make<AssessmentConfirmScreen>(
                                                              {.assessment = assessment});
                                                        },
                                                }));
                                          },
                                      .child = ui::Text::plain("Input score"),
                                  }),
                              ui::make<ui::SizedBox>({.height = 40}),
                              PoweredBy::constant(),
                          },
                  }),
      });
}

}  // namespace velk
