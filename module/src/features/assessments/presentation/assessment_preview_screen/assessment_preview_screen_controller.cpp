/*
 * Provides one preview controller per assessment id and loads that assessment into its state. The
 * provider family builds each controller from the watched repository and is set to auto-dispose.
 * create constructs the controller in the loading state and starts getAssessment at once. So a
 * screen first sees loading, and then whatever guard makes of the fetch.
 */
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen_controller.h"

namespace velk {

const providers::StateNotifierProviderFamily<AssessmentPreviewScreenController,
                                             AssessmentPreviewState, std::int64_t>
    assessmentPreviewScreenControllerProvider(
        [](providers::Ref& ref, const std::int64_t& id) {
          return AssessmentPreviewScreenController::create(id,
                                                           ref.watch(assessmentRepositoryProvider));
        },
        {.autoDispose = true, .name = "assessmentPreviewScreenControllerProvider"});

std::shared_ptr<AssessmentPreviewScreenController> AssessmentPreviewScreenController::create(
    std::int64_t assessmentId, std::shared_ptr<IAssessmentsRepository> repository) {
  auto controller =
      std::make_shared<AssessmentPreviewScreenController>(assessmentId, std::move(repository));
  // The fetch starts only once the controller is held by the shared pointer, since getAssessment's
  // first step takes that pointer through selfAs.
  controller->getAssessment(assessmentId);
  return controller;
}

AssessmentPreviewScreenController::AssessmentPreviewScreenController(
    std::int64_t assessmentId, std::shared_ptr<IAssessmentsRepository> repository)
    : StateNotifier(AssessmentPreviewState::loading()),
      assessmentId_(assessmentId),
      repository_(std::move(repository)) {}

ui::Task<void> AssessmentPreviewScreenController::getAssessment(std::int64_t id) {
  // self stays in the coroutine frame until the fetch ends.
  auto self = selfAs<AssessmentPreviewScreenController>();
  setState(AssessmentPreviewState::loading());
  auto repository = repository_;
  // The lambda owns its own copy of the repository pointer.
  auto fetch = [repository, id] { return repository->getAssessment(id); };
  setState(co_await AssessmentPreviewState::guard(fetch));
}

}  // namespace velk
