#pragma once

#include <memory>
#include <optional>

#include "module/src/features/assessments/data/assessments_repository.h"
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_state.h"
#include "providers/provider.h"

namespace velk {

// Holds the answer being picked and the recorded answers of one assessment, submits them once
// every side is recorded, and keeps the submission's outcome.
class AssessmentConfirmController : public providers::StateNotifier<AssessmentConfirmState> {
 public:
  AssessmentConfirmController(Assessment assessment,
                              std::shared_ptr<IAssessmentsRepository> repository,
                              providers::Reader read);

  // Makes `value` (or nothing) the answer being picked.
  void setAssessmentValue(std::optional<AvailableAssessmentValue> value);
  // Records the picked answer for the next side; submits once every side is recorded.
  void confirm();
  // Posts the recorded answers, keeps the outcome, clears the answers and makes the list fetch
  // again, whatever the outcome. Never fails.
  ui::Task<void> submit();
  // Clears the picked and the recorded answers; the outcome stays.
  void resetValues();

  const Assessment& assessment() const { return assessment_; }

 private:
  Assessment assessment_;
  std::shared_ptr<IAssessmentsRepository> repository_;
  providers::Reader read_;
};

// One controller per assessment value (all fields compared), living while a screen watches it.
extern const providers::StateNotifierProviderFamily<AssessmentConfirmController,
                                                    AssessmentConfirmState, Assessment>
    assessmentConfirmControllerProvider;

}  // namespace velk
