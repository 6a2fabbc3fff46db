/*
 * Collects one or two chosen answer options for an assessment and submits them. The screen calls
 * setAssessmentValue as the user picks and then calls confirm. A one-sided assessment moves the
 * pick into the left slot and submits at once; a bilateral one fills left, then right, and submits
 * once both are set. submit marks the state loading, posts inside Value::guard, stores the outcome
 * with every pick cleared, and asks the list controller to fetch again.
 */
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_controller.h"

#include <stdexcept>

#include "module/src/features/assessments/presentation/assessments_list/assessments_list_controller.h"
#include "module/src/persistence/module_keys_manager.h"

namespace velk {
namespace {

using Value = AssessmentConfirmState::Value;

// Turns the repository's bool into SubmissionData; a failed submission leaves this as the
// repository's exception.
ui::Task<SubmissionData> send(std::shared_ptr<IAssessmentsRepository> repository,
                              std::string userId, std::int64_t assessmentId, std::string leftValue,
                              std::optional<std::string> rightValue, bool isBilateral) {
  co_return SubmissionData(co_await repository->submitAssessmentValue(
      std::move(userId), assessmentId, std::move(leftValue), std::move(rightValue), isBilateral));
}

}  // namespace

// One auto-disposed controller per Assessment value. It gets the repository by watch and keeps the
// ref's reader for later reads of the user id and the list controller.
const providers::StateNotifierProviderFamily<AssessmentConfirmController, AssessmentConfirmState,
                                             Assessment>
    assessmentConfirmControllerProvider(
        [](providers::Ref& ref, const Assessment& assessment) {
          auto repository = ref.watch(assessmentRepositoryProvider);
          return std::make_shared<AssessmentConfirmController>(assessment, std::move(repository),
                                                               ref.reader());
        },
        {.autoDispose = true, .name = "assessmentConfirmControllerProvider"});

AssessmentConfirmController::AssessmentConfirmController(
    Assessment assessment, std::shared_ptr<IAssessmentsRepository> repository,
    providers::Reader read)
    : StateNotifier(AssessmentConfirmState::initial(assessment)),
      assessment_(std::move(assessment)),
      repository_(std::move(repository)),
      read_(read) {}

void AssessmentConfirmController::setAssessmentValue(
    std::optional<AvailableAssessmentValue> value) {
  setState(state().copyWith({.currentAvailableAssessmentValue = std::move(value)}));
}

void AssessmentConfirmController::confirm() {
  const auto& current = state().currentAvailableAssessmentValue();
  // One-sided: the pick moves to left even when it is empty, and submit then fails inside post
  // instead of sending.
  if (!state().assessment().isBilateral()) {
    setState(state().copyWith({.currentAvailableAssessmentValue = std::nullopt,
                               .leftAvailableAssessmentValue = current}));
    submit();
    return;
  }
  // Trace for a bilateral assessment: the first confirm with A sets left=A, so nothing is sent;
  // the second with B sets right=B, so both are set and submit runs. A first confirm with no pick
  // leaves left empty, and the next confirm fills left again.
  if (!state().leftAvailableAssessmentValue() && !state().rightAvailableAssessmentValue()) {
    // The first side: the screen now asks for the other one.
    setState(state().copyWith({.currentAvailableAssessmentValue = std::nullopt,
                               .leftAvailableAssessmentValue = current}));
  } else if (state().leftAvailableAssessmentValue() && !state().rightAvailableAssessmentValue()) {
    setState(state().copyWith({.currentAvailableAssessmentValue = std::nullopt,
                               .rightAvailableAssessmentValue = current}));
  }
  if (state().leftAvailableAssessmentValue() && state().rightAvailableAssessmentValue()) {
    submit();
  }
}

ui::Task<void> AssessmentConfirmController::submit() {
  auto self = selfAs<AssessmentConfirmController>();  // the submission outlives the screen
  // 1. Loading, told at once.
  setState(state().copyWith({.value = Value::loading()}));
  // 2. The user id of this moment.
  std::string userId = read_(moduleKeysManagerProvider).userId();
  // 3-4. The guarded request, with the answers as they stand now.
  const AssessmentConfirmState& now = state();
  // The repository and the answer values are copied into locals so that post, captured by value,
  // never reads the state.
  auto repository = repository_;
  std::optional<std::string> left;
  if (now.leftAvailableAssessmentValue()) left = now.leftAvailableAssessmentValue()->value();
  std::optional<std::string> right;
  if (now.rightAvailableAssessmentValue()) right = now.rightAvailableAssessmentValue()->value();
  std::int64_t assessmentId = now.assessment().id();
  bool isBilateral = now.assessment().isBilateral();
  auto post = [=]() -> ui::Task<SubmissionData> {
    // Thrown from inside post, so it meets Value::guard the same way a failed request does.
    if (!left) throw std::logic_error("Null check operator used on a null value");
    return send(repository, userId, assessmentId, *left, right, isBilateral);
  };
  // The state stays loading until the guarded post finishes.
  Value outcome = co_await Value::guard(post);
  // 5. The outcome, with every answer cleared.
  setState(state().copyWith({.value = std::move(outcome),
                             .currentAvailableAssessmentValue = std::nullopt,
                             .leftAvailableAssessmentValue = std::nullopt,
                             .rightAvailableAssessmentValue = std::nullopt}));
  // 6. The list fetches again, after a success and after a failure alike.
  read_(assessmentsListControllerProvider.notifier())->getAssessments();
}

// Clears only the three picks; the assessment and the loading or outcome value are kept.
void AssessmentConfirmController::resetValues() {
  setState(state().copyWith({.currentAvailableAssessmentValue = std::nullopt,
                             .leftAvailableAssessmentValue = std::nullopt,
                             .rightAvailableAssessmentValue = std::nullopt}));
}

}  // namespace velk
