/*
 * Builds the assessments list state: a controller fetches every assessment, then the user's stored
 * answers, and marks each assessment done or not from those answers. `fetchMarked` does the two
 * requests and the marking; `getAssessments` wraps it so that the state goes from loading to the
 * marked list or to the failure. The list provider creates one controller per user id and
 * repository, and its first fetch starts in `create`. `completedAssessmentsCount` derives the
 * answered total from that provider's state.
 */
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_controller.h"

#include <unordered_set>

#include "module/src/persistence/module_keys_manager.h"

namespace velk {
namespace {

// The assessments, then (only once they have come) the user's stored answers; each assessment is
// marked done exactly when an answer names it, whatever the service said.
ui::Task<std::vector<Assessment>> fetchMarked(std::shared_ptr<IAssessmentsRepository> repository,
                                              std::string userId) {
  // The two requests run one after the other, so if the first one fails, the answers are never
  // requested.
  auto assessments = co_await repository->getAssessments();
  auto answers = co_await repository->getUserAssessmentsValues(userId);
  // The set merges duplicate answers. For example, answers naming ids 3, 3 and 7 give {3, 7}, so
  // assessments 3, 5 and 7 come out done, not done and done.
  std::unordered_set<std::int64_t> answered;
  for (const auto& answer : answers) answered.insert(answer.assessmentId());
  std::vector<Assessment> marked;
  marked.reserve(assessments.size());
  for (const auto& assessment : assessments) {
    // Only `hasUserData` is replaced, and the service's order is kept.
    marked.push_back(assessment.copyWith({.hasUserData = answered.contains(assessment.id())}));
  }
  co_return marked;
}

}  // namespace

// Because of the `select`, only a change of `userId` rebuilds this provider, not other key
// changes. A rebuild, or a new repository, makes a fresh controller, and that controller
// refetches.
const providers::StateNotifierProvider<AssessmentsListController, AssessmentsListState>
    assessmentsListControllerProvider(
        [](providers::Ref& ref) {
          auto userId = ref.watch(
              moduleKeysManagerProvider.select([](const ModuleKeys& k) { return k.userId(); }));
          auto repository = ref.watch(assessmentRepositoryProvider);
          return AssessmentsListController::create(std::move(repository), std::move(userId));
        },
        {.name = "assessmentsListControllerProvider"});

const providers::Provider<int> completedAssessmentsCount(
    [](providers::Ref& ref) {
      auto state = ref.watch(assessmentsListControllerProvider);
      // The loading and error checks come first, so any earlier list the state may still carry is
      // never counted.
      const auto* list = state.isLoading() || state.hasError() ? nullptr : state.valueOrNull();
      if (list == nullptr) return 0;
      int done = 0;
      for (const auto& assessment : *list) done += assessment.hasUserData() ? 1 : 0;
      return done;
    },
    {.name = "completedAssessmentsCount"});

std::shared_ptr<AssessmentsListController> AssessmentsListController::create(
    std::shared_ptr<IAssessmentsRepository> repository, std::string userId) {
  auto controller =
      std::make_shared<AssessmentsListController>(std::move(repository), std::move(userId));
  // The returned task is not awaited, so `create` returns while the fetch is still running.
  controller->getAssessments();
  return controller;
}

// The state starts as an empty list, and `getAssessments` replaces it with loading straight away.
AssessmentsListController::AssessmentsListController(
    std::shared_ptr<IAssessmentsRepository> repository, std::string userId)
    : StateNotifier(AssessmentsListState::data({})),
      repository_(std::move(repository)),
      userId_(std::move(userId)) {}

ui::Task<void> AssessmentsListController::getAssessments() {
  auto self = selfAs<AssessmentsListController>();  // the fetch keeps its controller
  setState(AssessmentsListState::loading());
  // Members are copied into locals so that the fetch lambda holds values, not `this`.
  auto repository = repository_;
  auto userId = userId_;
  // The body is a named local: GCC mishandles a lambda temporary inside a co_await expression.
  auto fetch = [repository, userId] { return fetchMarked(repository, userId); };
  // Whatever `guard` yields from the fetch, either the marked list or its failure, replaces the
  // loading state.
  setState(co_await AssessmentsListState::guard(fetch));
}

}  // namespace velk
