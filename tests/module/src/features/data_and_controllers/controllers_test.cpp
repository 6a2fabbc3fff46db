/*
 * Exercises the assessment list, preview and confirm controllers and the prescription-category
 * controller against the RestFixture dev server, reading their states through container
 * subscriptions. Each test listens to a provider, then drives the loop with runUntil or
 * runner_.runUntilIdle until the async value settles. It then checks the sequence of state kinds,
 * the loaded values or the error text. Faults set on server_ endpoints make requests fail, and
 * updateModuleKeys with a new userId makes the user-scoped controllers rebuild and fetch again.
 */
#include <gtest/gtest.h>

#include <set>

#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_controller.h"
#include "module/src/features/assessments/presentation/assessment_preview_screen/assessment_preview_screen_controller.h"
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_controller.h"
#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_controller.h"
#include "tests/module/support/rest_fixture.h"

namespace velk {
namespace {

using devserver::Endpoint;
using devserver::FaultKind;

// Records the kinds of states a provider goes through: "loading", "data", "error".
template <class T>
std::string kindOf(const providers::AsyncValue<T>& v) {
  // Loading is tested first, so a loading value that also holds an error is recorded as "loading";
  // anything neither loading nor errored counts as "data".
  return v.isLoading() ? "loading" : v.hasError() ? "error" : "data";
}

class ControllersTest : public testing::RestFixture {
 protected:
  // Appends the kind of each value the listener receives to *kinds, so kinds must outlive the
  // returned subscription. The initial value is not recorded: a first load that completes adds
  // only "data".
  template <class L>
  std::unique_ptr<providers::ProviderSubscription<typename L::Value>> record(
      const L& listenable, std::vector<std::string>* kinds) {
    return container().listen(
        listenable, [kinds](const auto*, const auto& next) { kinds->push_back(kindOf(next)); });
  }
  // Collects the ids of assessments that carry user data; requireValue means the state must
  // already hold data, so call it only after loading has finished.
  std::set<std::int64_t> doneIds(const AssessmentsListState& state) {
    std::set<std::int64_t> ids;
    for (const auto& a : state.requireValue()) {
      if (a.hasUserData()) ids.insert(a.id());
    }
    return ids;
  }
};

TEST_F(ControllersTest, ListMarksAnsweredAssessmentsAndCountsThem) {
  std::vector<std::string> kinds;
  // The count subscription is held so completedAssessmentsCount stays alive; it reads 0 while the
  // list is still loading.
  auto count = container().listen(completedAssessmentsCount, [](auto, auto&) {});
  auto list = record(assessmentsListControllerProvider, &kinds);
  EXPECT_TRUE(list->read().isLoading()) << "the first state anyone sees is loading";
  EXPECT_EQ(count->read(), 0);
  // The list goes from loading straight to data, one recorded change; for kUserId, assessments 1,
  // 3, 5 and 7 have answers, so the count is 4.
  runUntil([&] { return !list->read().isLoading(); });
  EXPECT_EQ(kinds, std::vector<std::string>{"data"});
  EXPECT_EQ(doneIds(list->read()), (std::set<std::int64_t>{1, 3, 5, 7}));
  EXPECT_EQ(count->read(), 4);
}

TEST_F(ControllersTest, AUserIdChangeReplacesTheListController) {
  std::vector<std::string> kinds;
  auto list = record(assessmentsListControllerProvider, &kinds);
  runUntil([&] { return !list->read().isLoading(); });
  // The notifier instance is kept to compare identity after key changes.
  auto first = container().read(assessmentsListControllerProvider.notifier());
  kinds.clear();

  // Same apiKey and userId with only startingPage changed leaves the list controller in place.
  keysManager()->updateModuleKeys(
      {.apiKey = kApiKey, .userId = kUserId, .startingPage = std::string("assessments")});
  runner_.runUntilIdle();
  EXPECT_EQ(container().read(assessmentsListControllerProvider.notifier()), first)
      << "another key's change keeps the controller";

  // A different userId builds a new controller, which records a fresh loading then data; for
  // second-user only assessment 2 is answered.
  keysManager()->updateModuleKeys({.apiKey = kApiKey, .userId = "second-user"});
  runUntil([&] { return kinds.size() == 2; });
  EXPECT_NE(container().read(assessmentsListControllerProvider.notifier()), first);
  EXPECT_EQ(kinds, (std::vector<std::string>{"loading", "data"}));
  EXPECT_EQ(doneIds(list->read()), std::set<std::int64_t>{2});
}

TEST_F(ControllersTest, ListErrorWhenTheFirstRequestFails) {
  // The fault is set before any listener, so the very first list request fails. The message
  // reaches the state wrapped twice in "Exception: ", and the count stays 0 while the list holds
  // an error.
  server_.setFault(Endpoint::assessments, {.kind = FaultKind::failureWithoutMessage});
  auto list = container().listen(assessmentsListControllerProvider, [](auto, auto&) {});
  auto count = container().listen(completedAssessmentsCount, [](auto, auto&) {});
  runUntil([&] { return !list->read().isLoading(); });
  ASSERT_TRUE(list->read().hasError());
  EXPECT_EQ(textForm(list->read().errorOrNull()), "Exception: Exception: Error getAssessments");
  EXPECT_EQ(count->read(), 0);
}

TEST_F(ControllersTest, PreviewLoadsByIdAndShowsTheWrappedError) {
  // The preview provider is a family keyed by assessment id; id 7 loads without a fault.
  auto seven = container().listen(assessmentPreviewScreenControllerProvider(7), [](auto, auto&) {});
  runUntil([&] { return !seven->read().isLoading(); });
  EXPECT_EQ(seven->read().requireValue().id(), 7);

  // Set after id 7 has loaded, so only the new subscription for id 3 sees the failure.
  server_.setFault(Endpoint::assessment, {.kind = FaultKind::failureWithoutMessage});
  auto three = container().listen(assessmentPreviewScreenControllerProvider(3), [](auto, auto&) {});
  runUntil([&] { return !three->read().isLoading(); });
  EXPECT_EQ(textForm(three->read().errorOrNull()), "Exception: Exception: Error getAssessment");
}

TEST_F(ControllersTest, CategoriesFetchOnceAndAgainOnlyForANewUser) {
  std::vector<std::string> kinds;
  auto segments = record(prescriptionCategoriesControllerProvider, &kinds);
  runUntil([&] { return !segments->read().isLoading(); });
  EXPECT_EQ(segments->read().requireValue().size(), 4u);
  // Dropping the only subscription and running until idle would let an auto-disposed provider go.
  // The next subscription reading non-loading shows the cached categories stayed and no second
  // request was made.
  segments.reset();
  runner_.runUntilIdle();
  kinds.clear();
  auto again = record(prescriptionCategoriesControllerProvider, &kinds);
  EXPECT_FALSE(again->read().isLoading()) << "not auto-disposed: no second request";

  // A new userId makes the categories fetch again, going from 4 segments to 1.
  keysManager()->updateModuleKeys({.apiKey = kApiKey, .userId = "second-user"});
  runUntil([&] { return kinds.size() == 2; });
  EXPECT_EQ(kinds, (std::vector<std::string>{"loading", "data"}));
  EXPECT_EQ(again->read().requireValue().size(), 1u);
}

class ConfirmControllerTest : public ControllersTest {
 protected:
  // Awaits the repository call directly, outside any controller, to get an Assessment for the
  // confirm family.
  Assessment assessment(std::int64_t id) {
    auto f =
        ui::Future<Assessment>(container().read(assessmentRepositoryProvider)->getAssessment(id));
    return await(f);
  }
  // Counts answers stored for user, so a test can compare before and after a submission.
  std::size_t storedAnswers(const std::string& user) {
    auto f = ui::Future<std::vector<UserAssessmentValue>>(
        container().read(assessmentRepositoryProvider)->getUserAssessmentsValues(user));
    return await(f).size();
  }
};

TEST_F(ConfirmControllerTest, OneSidedAnswerIsSubmittedAndTheListFetchedAgain) {
  Assessment one = assessment(1);
  ASSERT_FALSE(one.isBilateral());
  std::vector<std::string> listKinds;
  auto list = record(assessmentsListControllerProvider, &listKinds);
  runUntil([&] { return !list->read().isLoading(); });
  listKinds.clear();
  std::size_t before = storedAnswers(kUserId);

  // The confirm controller is a family keyed by the Assessment itself.
  auto state = container().listen(assessmentConfirmControllerProvider(one), [](auto, auto&) {});
  auto controller = container().read(assessmentConfirmControllerProvider(one).notifier());
  auto option = one.availableAssessmentValues()[0];
  controller->setAssessmentValue(option);
  EXPECT_EQ(state->read().currentAvailableAssessmentValue(), option);
  // For a one-sided assessment, confirm moves the chosen value into the left slot and starts the
  // submission at once, so value() is loading right away.
  controller->confirm();
  EXPECT_TRUE(state->read().value().isLoading());
  EXPECT_EQ(state->read().leftAvailableAssessmentValue(), option);
  runUntil([&] { return !state->read().value().isLoading(); });

  // Success yields SubmissionData(true) and clears both slots; the list controller then reloads
  // (loading, then data) and one more answer is stored.
  EXPECT_EQ(state->read().value(), AssessmentConfirmState::Value::data(SubmissionData(true)));
  EXPECT_FALSE(state->read().currentAvailableAssessmentValue());
  EXPECT_FALSE(state->read().leftAvailableAssessmentValue());
  runUntil([&] { return listKinds.size() == 2; });
  EXPECT_EQ(listKinds, (std::vector<std::string>{"loading", "data"})) << "the list fetches again";
  EXPECT_EQ(storedAnswers(kUserId), before + 1);
}

TEST_F(ConfirmControllerTest, BilateralAnswerWaitsForTheSecondSide) {
  Assessment two = assessment(2);
  ASSERT_TRUE(two.isBilateral());
  std::size_t before = storedAnswers(kUserId);
  auto state = container().listen(assessmentConfirmControllerProvider(two), [](auto, auto&) {});
  auto controller = container().read(assessmentConfirmControllerProvider(two).notifier());
  auto options = two.availableAssessmentValues();

  // For a bilateral assessment the first confirm only fills the left slot and sends nothing. The
  // second fills the right slot and submits both sides as one stored answer.
  controller->setAssessmentValue(options[0]);
  controller->confirm();
  EXPECT_EQ(state->read().leftAvailableAssessmentValue(), options[0]);
  EXPECT_FALSE(state->read().value().isLoading()) << "no request after the first side";

  controller->setAssessmentValue(options[1]);
  controller->confirm();
  EXPECT_EQ(state->read().rightAvailableAssessmentValue(), options[1]);
  EXPECT_TRUE(state->read().value().isLoading());
  runUntil([&] { return !state->read().value().isLoading(); });
  EXPECT_FALSE(state->read().value().hasError());
  EXPECT_FALSE(state->read().leftAvailableAssessmentValue());
  EXPECT_FALSE(state->read().rightAvailableAssessmentValue());
  EXPECT_EQ(storedAnswers(kUserId), before + 1);
}

TEST_F(ConfirmControllerTest, FailedSubmissionKeepsTheErrorAndClearsTheAnswers) {
  Assessment one = assessment(1);
  // FaultKind::failure carries a message, here "Injected failure", which appears in the error; the
  // left slot is cleared even though submission failed.
  server_.setFault(Endpoint::submitAssessmentValue, {.kind = FaultKind::failure});
  auto state = container().listen(assessmentConfirmControllerProvider(one), [](auto, auto&) {});
  auto controller = container().read(assessmentConfirmControllerProvider(one).notifier());
  controller->setAssessmentValue(one.availableAssessmentValues()[1]);
  controller->confirm();
  runUntil([&] { return !state->read().value().isLoading(); });
  ASSERT_TRUE(state->read().value().hasError());
  EXPECT_EQ(textForm(state->read().value().errorOrNull()),
            "Exception: Exception: Injected failure");
  EXPECT_FALSE(state->read().leftAvailableAssessmentValue());
}

TEST_F(ConfirmControllerTest, ResetAndAFreshControllerAfterTheScreenGoes) {
  Assessment two = assessment(2);
  auto options = two.availableAssessmentValues();
  {
    auto state = container().listen(assessmentConfirmControllerProvider(two), [](auto, auto&) {});
    auto controller = container().read(assessmentConfirmControllerProvider(two).notifier());
    controller->setAssessmentValue(options[0]);
    controller->confirm();
    controller->setAssessmentValue(options[1]);
    controller->resetValues();
    EXPECT_EQ(state->read(), AssessmentConfirmState::initial(two));
    controller->setAssessmentValue(options[2]);
  }
  // After idle the confirm provider is disposed, so a new listener starts from initial(two) and
  // not from options[2].
  runner_.runUntilIdle();
  EXPECT_FALSE(container().exists(assessmentConfirmControllerProvider(two)));
  auto state = container().listen(assessmentConfirmControllerProvider(two), [](auto, auto&) {});
  EXPECT_EQ(state->read(), AssessmentConfirmState::initial(two));
}

}  // namespace
}  // namespace velk
