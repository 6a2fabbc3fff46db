#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/src/features/assessments/data/assessments_repository.h"
#include "providers/async_value.h"
#include "providers/provider.h"

namespace velk {

using AssessmentsListState = providers::AsyncValue<std::vector<Assessment>>;

// Loads every assessment and marks those the user has already answered.
class AssessmentsListController : public providers::StateNotifier<AssessmentsListState> {
 public:
  // A controller whose first fetch has started: its state is already loading.
  static std::shared_ptr<AssessmentsListController> create(
      std::shared_ptr<IAssessmentsRepository> repository, std::string userId);

  AssessmentsListController(std::shared_ptr<IAssessmentsRepository> repository, std::string userId);

  // Loading, then the list with each assessment's hasUserData set from the stored answers, or
  // the error of either request.
  ui::Task<void> getAssessments();

  const std::string& userId() const { return userId_; }

 private:
  std::shared_ptr<IAssessmentsRepository> repository_;
  std::string userId_;
};

// A new controller (which fetches at once) whenever the keys' userId changes.
extern const providers::StateNotifierProvider<AssessmentsListController, AssessmentsListState>
    assessmentsListControllerProvider;

// How many listed assessments the user has answered; 0 while loading or on error.
extern const providers::Provider<int> completedAssessmentsCount;

}  // namespace velk
