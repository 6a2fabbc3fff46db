/*
 * Builds the answering screen of one assessment and reacts to its answer state. build takes the
 * controller from the provider family keyed by the assessment. It watches that controller's state
 * to draw the question for the current side, the answer control chosen by type and a Confirm
 * button that calls confirm. It also listens to the state twice: once on the whole state to show
 * the "Switch sides" page between the two sides of a bilateral assessment, and once on the
 * submission outcome to show the error dialog or the "Test complete" page. The dialog actions
 * reach the controller and the navigator through a DialogTarget captured during build.
 */
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_screen.h"

#include <memory>
#include <utility>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/powered_by.h"
#include "module/src/common_widgets/primary_button.h"
#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_controller.h"
#include "module/src/features/assessments/presentation/widgets/assessment_complete_dialog.h"
#include "module/src/features/assessments/presentation/widgets/assessment_type_choice.h"
#include "module/src/features/assessments/presentation/widgets/assessment_type_slider.h"
#include "module/src/features/assessments/presentation/widgets/total_updated_text.h"
#include "module/src/persistence/module_keys_manager.h"
#include "module/src/utils/exception.h"
#include "module/src/utils/generate_list_text.h"
#include "module/src/utils/string_extension.h"
#include "ui/material/app_bar.h"
#include "ui/material/buttons.h"
#include "ui/material/dialog.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/routes.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

using ConfirmProvider = decltype(assessmentConfirmControllerProvider(std::declval<Assessment>()));

// What the dialogs' actions need: where to read the controller and which navigator to pop.
struct DialogTarget {
  // Taken from the widget's ref during build; the actions read the controller through it only when
  // tapped, so they act on the controller the provider holds at that moment.
  providers::ProviderContainer* container;
  // The navigator of the screen's context; every pop and popUntil of the dialog actions acts on
  // it.
  ui::NavigatorState* navigator;
  // Held by value, so resetValuesAndPop looks up the same family member that this screen watches.
  Assessment assessment;

  // Resets before popping, so the screen underneath shows the "Left" side again with nothing
  // picked or recorded.
  void resetValuesAndPop() const {
    container->read(assessmentConfirmControllerProvider(assessment).notifier())->resetValues();
    navigator->pop();
  }
};

// Pushes a full page over a barrier of the primary colour that a tap does not dismiss.
void showPage(ui::BuildContext& context, ui::Color primary, ui::WidgetPtr page) {
  // pageBuilder ignores its context and animations and returns the page the caller already built;
  // since barrierDismissible is false, the page leaves only when one of its own actions pops it.
  ui::showGeneralDialog(
      context, {
                   .pageBuilder = [page](ui::BuildContext&, const ui::AnimationPtr<double>&,
                                         const ui::AnimationPtr<double>&) { return page; },
                   .barrierDismissible = false,
                   .barrierLabel = "Dialog",
                   .barrierColor = primary,
                   .transitionDuration = ui::milliseconds(300),
               });
}

}  // namespace

bool AssessmentConfirmScreen::isAssessmentsListRoute(const ui::Route& route) {
  // The first route matches at once, whatever its type, so popUntil stops there at the latest.
  if (route.isFirst()) return true;
  // Only a ModalRoute can match by name: a route named "assessments" that is not modal, or that
  // reports it will handle the pop itself, does not stop popUntil.
  const auto* modal = dynamic_cast<const ui::ModalRoute*>(&route);
  return modal != nullptr && route.settings().name == "assessments" &&
         !route.willHandlePopInternally();
}

ui::WidgetPtr AssessmentConfirmScreen::getAssessmentByType(const Assessment& assessment) {
  // An absent type becomes the empty string, which equals none of the four names below; names are
  // compared exactly, so for example "discrete Slider" falls through to the text.
  const std::string type = assessment.assessmentType().value_or("");
  if (assessment.assessmentType()) {
    if (type == "Drop-down") return ui::make<AssessmentTypeDropDown>({.assessment = assessment});
    if (type == "Video-Slider") return ui::make<AssessmentTypeSlider>({.assessment = assessment});
    if (type == "Multiple Choice") {
      return ui::make<AssessmentTypeMultipleChoice>({.assessment = assessment});
    }
    if (type == "Discrete slider") {
      return ui::make<AssessmentTypeDiscreteSlider>({.assessment = assessment});
    }
  }
  return ui::Text::plain("Assessment type not defined");
}

ui::WidgetPtr AssessmentConfirmScreen::build(ui::BuildContext& context,
                                             providers::WidgetRef& ref) const {
  // 1. Theme and the question style.
  const ui::ThemeData& theme = ui::Theme::of(context);
  // Used for the question text and as the barrier colour of both pushed pages.
  const ui::Color primary = theme.colorScheme.primary;
  const ui::TextTheme& textTheme = theme.textTheme;
  const ui::TextStyle questionStyle =
      textTheme.headlineSmall.copyWith({.color = primary, .fontWeight = ui::FontWeight::w800});
  // 2. The navigator the dialog buttons act on.
  ui::NavigatorState* navigator = &ui::Navigator::of(context);
  // 3. The starting page.
  const std::string startingPage = ref.watch(
      moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.startingPage(); }));
  // 4. The question, or the label without one.
  const std::string question = assessment_.assessmentQuestion().value_or(assessment_.label());
  // 5. The side listener, then the submission listener.
  const ConfirmProvider provider = assessmentConfirmControllerProvider(assessment_);
  // Built once per build and copied into each listener and action, so they all share the same
  // container, navigator and assessment.
  const DialogTarget target{&ref.container(), navigator, assessment_};
  // The listeners run after build returns and open their pages from this screen's context through
  // this pointer.
  ui::BuildContext* screen = &context;
  // Selecting the whole state makes this listener run on every state change that compares unequal,
  // not only on changes to the side fields; the condition below decides whether anything is shown.
  ref.listen(
      provider.select([](const AssessmentConfirmState& s) { return s; }),
      [screen, primary, target](const AssessmentConfirmState*, const AssessmentConfirmState& next) {
        // True only between the two sides of a bilateral assessment. For example, with left
        // recorded, right empty and nothing picked, the page shows; once right is recorded, or for
        // any assessment that is not bilateral, nothing shows.
        const bool secondSideDue =
            next.assessment().isBilateral() && !next.currentAvailableAssessmentValue() &&
            next.leftAvailableAssessmentValue() && !next.rightAvailableAssessmentValue();
        if (!secondSideDue) return;
        showPage(*screen, primary,
                 ui::make<AssessmentCompleteDialog>({
                     .title = "Switch sides",
                     .content = ui::make<ui::Text>({
                         .data = "When you\u2019re ready, perform the same move on your "
                                 "opposite side.",
                         .style = ui::Theme::of(*screen).textTheme.bodyMedium.copyWith(
                             {.color = kWhiteColor}),
                         .textAlign = ui::TextAlign::center,
                     }),
                     .primaryLabel = "Go ahead",
                     .primaryAction = [target] { target.navigator->pop(); },
                     .secondaryLabel = "Go back",
                     .secondaryAction = [target] { target.resetValuesAndPop(); },
                     .videoUrl = target.assessment.assessmentVideo(),
                 }));
      });
  // Runs only when the submission outcome compares unequal to the previous one, so picking or
  // recording answers alone does not reach it.
  ref.listen(provider.select([](const AssessmentConfirmState& s) { return s.value(); }),
             [screen, primary, target, startingPage](const AssessmentConfirmState::Value*,
                                                     const AssessmentConfirmState::Value& next) {
               // 1. A failed submission: the error dialog.
               if (next.hasError()) {
                 // The message is taken from the error itself.
                 const std::string message = textForm(next.errorOrNull());
                 ui::NavigatorState* navigator = target.navigator;
                 // Close pops with true and closes only this dialog; the answers are not reset on
                 // this path.
                 ui::showDialog(*screen, {.builder = [message, navigator](ui::BuildContext&) {
                   return ui::make<ui::AlertDialog>({
                       .title = ui::Text::plain("Error"),
                       .content = ui::Text::plain(message),
                       .actions = {ui::make<ui::TextButton>({
                           .onPressed = [navigator] { navigator->pop(true); },
                           .child = ui::Text::plain("Close"),
                       })},
                   });
                 }});
                 return;
               }
               // 2. A successful one: the "Test complete" page.
               const SubmissionData* data = next.isLoading() ? nullptr : next.valueOrNull();
               if (data == nullptr || data->value() != true) return;
               // When the module started on this assessment, the page gets no "See assessments"
               // action and an empty box instead of the total text. Otherwise "See assessments"
               // pops back to the assessments list, or to the module's first route.
               const bool startedOnAssessment = startingPage == "assessment";
               std::function<void()> seeAssessments;
               if (!startedOnAssessment) {
                 ui::NavigatorState* navigator = target.navigator;
                 seeAssessments = [navigator] { navigator->popUntil(isAssessmentsListRoute); };
               }
               showPage(*screen, primary,
                        ui::make<AssessmentCompleteDialog>({
                            .title = "Test complete",
                            .content = startedOnAssessment
                                           ? ui::make<ui::SizedBox>({.width = 0, .height = 0})
                                           : TotalUpdatedText::constant(),
                            .primaryLabel = "See assessments",
                            .primaryAction = std::move(seeAssessments),
                            .secondaryLabel = "Go back",
                            .secondaryAction = [target] { target.resetValuesAndPop(); },
                            .videoUrl = target.assessment.assessmentVideo(),
                        }));
             });
  // 6. The answer state.
  const AssessmentConfirmState state = ref.watch(provider);
  // 7. The side being answered.
  const std::string side = state.leftAvailableAssessmentValue() ? "Right" : "Left";
  // 8. The page.
  ui::WidgetList actions;
  // The close button is left out only when the starting page is "velkModuleMenu".
  if (startingPage != "velkModuleMenu") actions.push_back(CloseSdkButton::constant());
  std::function<void()> confirm;
  // Confirm gets a handler only while an answer is picked; with nothing picked the handler stays
  // empty.
  if (state.currentAvailableAssessmentValue()) {
    providers::ProviderContainer* container = &ref.container();
    Assessment assessment = assessment_;
    confirm = [container, assessment] {
      // The controller is read when tapped rather than captured during build, matching how the
      // dialog actions reach it.
      container->read(assessmentConfirmControllerProvider(assessment).notifier())->confirm();
    };
  }
  // Falls back to the description when no answering directions are set.
  const auto directions = assessment_.answeringDirections().value_or(assessment_.description());
  return ui::make<ui::Scaffold>({
      .appBar = ui::make<ui::AppBar>({
          .title = ui::Text::plain(toUpperCase(assessment_.label())),
          .actions = std::move(actions),
      }),
      .body = ui::make<ui::SafeArea>({
          .child = ui::make<ui::Padding>({
              .padding = ui::EdgeInsets::symmetric(32, 0),
              .child = ui::make<ui::Column>({
                  .children =
                      {
                          ui::make<ui::SizedBox>({.height = 32}),
                          ui::make<ui::RichText>({
                              .text =
                                  ui::TextSpan{
                                      .style = textTheme.headlineSmall.copyWith(
                                          {.fontWeight = ui::FontWeight::w800}),
                                      .children = generateListText(
                                          side, assessment_.isBilateral(), question, questionStyle),
                                  },
                              .textAlign = ui::TextAlign::center,
                          }),
                          ui::make<ui::SizedBox>({.height = 8}),
                          ui::make<ui::Text>({
                              .data = directions,
                              .style = textTheme.bodyMedium,
                              .textAlign = ui::TextAlign::center,
                          }),
                          ui::make<ui::SizedBox>({.height = 16}),
                          ui::make<ui::Expanded>({.child = getAssessmentByType(assessment_)}),
                          ui::make<ui::SizedBox>({.height = 16}),
                          ui::make<PrimaryButton>({
                              .text = "Confirm",
                              .onPressed = std::move(confirm),
                              .isLoading = state.value().isLoading(),
                          }),
                          ui::make<ui::SizedBox>({.height = 40}),
                          PoweredBy::constant(),
                      },
              }),
          }),
      }),
      .resizeToAvoidBottomInset = false,
  });
}

}  // namespace velk
