/*
 * Keeps one user's prescribed exercises as an async state. The provider builds a controller from
 * the keys' userId and the repository, and create starts the fetch at once. The state goes from an
 * empty list to loading, then to the list or the error. When the selected userId or the repository
 * changes, the provider builds a new controller, which fetches again.
 */
#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_controller.h"

#include "module/src/persistence/module_keys_manager.h"

namespace velk {

const providers::StateNotifierProvider<PrescriptionCategoriesController,
                                       PrescriptionCategoriesState>
    prescriptionCategoriesControllerProvider(
        [](providers::Ref& ref) {
          auto userId = ref.watch(
              moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.userId(); }));
          auto repository = ref.watch(exercisesRepositoryProvider);
          return PrescriptionCategoriesController::create(std::move(repository), std::move(userId));
        },
        {.name = "prescriptionCategoriesControllerProvider"});

std::shared_ptr<PrescriptionCategoriesController> PrescriptionCategoriesController::create(
    std::shared_ptr<IExercisesRepository> repository, std::string userId) {
  auto controller =
      std::make_shared<PrescriptionCategoriesController>(std::move(repository), std::move(userId));
  // The task is not awaited here. Its first step sets loading, so the returned controller is
  // already loading.
  controller->getUserBodySegmentExercises();
  return controller;
}

PrescriptionCategoriesController::PrescriptionCategoriesController(
    std::shared_ptr<IExercisesRepository> repository, std::string userId)
    : StateNotifier(PrescriptionCategoriesState::data({})),
      repository_(std::move(repository)),
      userId_(std::move(userId)) {}

ui::Task<void> PrescriptionCategoriesController::getUserBodySegmentExercises() {
  auto self = selfAs<PrescriptionCategoriesController>();
  setState(PrescriptionCategoriesState::loading());
  // The repository and userId are copied into the fetch lambda, so the request does not read the
  // controller's members while it waits.
  auto repository = repository_;
  auto userId = userId_;
  auto fetch = [repository, userId] { return repository->getUserBodySegmentExercises(userId); };
  // guard turns a thrown failure into the error state, so this task itself does not fail.
  setState(co_await PrescriptionCategoriesState::guard(fetch));
}

}  // namespace velk
