#pragma once

#include <cstdint>
#include <memory>

#include "module/src/features/assessments/data/assessments_repository.h"
#include "providers/async_value.h"
#include "providers/provider.h"

namespace velk {

using AssessmentPreviewState = providers::AsyncValue<Assessment>;

// Loads one assessment by id for the preview screen.
class AssessmentPreviewScreenController : public providers::StateNotifier<AssessmentPreviewState> {
 public:
  // A controller whose fetch has started.
  static std::shared_ptr<AssessmentPreviewScreenController> create(
      std::int64_t assessmentId, std::shared_ptr<IAssessmentsRepository> repository);

  AssessmentPreviewScreenController(std::int64_t assessmentId,
                                    std::shared_ptr<IAssessmentsRepository> repository);

  // Loading, then the assessment or the request's error.
  ui::Task<void> getAssessment(std::int64_t id);

  std::int64_t assessmentId() const { return assessmentId_; }

 private:
  std::int64_t assessmentId_;
  std::shared_ptr<IAssessmentsRepository> repository_;
};

// One controller per assessment id, living while a screen watches it.
extern const providers::StateNotifierProviderFamily<AssessmentPreviewScreenController,
                                                    AssessmentPreviewState, std::int64_t>
    assessmentPreviewScreenControllerProvider;

}  // namespace velk
