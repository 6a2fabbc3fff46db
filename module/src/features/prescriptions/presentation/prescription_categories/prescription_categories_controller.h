#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/src/features/prescriptions/data/exercises_repository.h"
#include "providers/async_value.h"
#include "providers/provider.h"

namespace velk {

using PrescriptionCategoriesState = providers::AsyncValue<std::vector<BodySegmentExercise>>;

// Holds the exercises prescribed to one user, fetched once when the controller is made.
class PrescriptionCategoriesController
    : public providers::StateNotifier<PrescriptionCategoriesState> {
 public:
  // A controller whose fetch has started: its state is already loading.
  static std::shared_ptr<PrescriptionCategoriesController> create(
      std::shared_ptr<IExercisesRepository> repository, std::string userId);

  PrescriptionCategoriesController(std::shared_ptr<IExercisesRepository> repository,
                                   std::string userId);

  // Loading, then the list or the request's error. Never fails.
  ui::Task<void> getUserBodySegmentExercises();

 private:
  std::shared_ptr<IExercisesRepository> repository_;
  std::string userId_;
};

// A new controller (which fetches at once) whenever the keys' userId changes.
extern const providers::StateNotifierProvider<PrescriptionCategoriesController,
                                              PrescriptionCategoriesState>
    prescriptionCategoriesControllerProvider;

}  // namespace velk
