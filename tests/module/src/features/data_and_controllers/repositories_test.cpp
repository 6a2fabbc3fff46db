#include <gtest/gtest.h>

#include <set>

#include "module/src/features/assessments/data/assessments_repository.h"
#include "module/src/features/prescriptions/data/exercises_repository.h"
#include "module/src/services/api_client.h"
#include "tests/module/support/rest_fixture.h"

namespace velk {
namespace {

using devserver::Endpoint;
using devserver::FaultKind;

class RepositoriesTest : public testing::RestFixture {
 protected:
  IAssessmentsRepository& assessments() { return *container().read(assessmentRepositoryProvider); }
  IExercisesRepository& exercises() { return *container().read(exercisesRepositoryProvider); }
};

TEST_F(RepositoriesTest, ReadsTheServiceRecordsInOrder) {
  auto list = await(ui::Future<std::vector<Assessment>>(assessments().getAssessments()));
  ASSERT_EQ(list.size(), 11u);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id(), std::int64_t(i + 1));

  auto one = await(ui::Future<Assessment>(assessments().getAssessment(7)));
  EXPECT_EQ(one.id(), 7);
  EXPECT_EQ(one.assessmentType(), "Discrete slider");

  auto answers = await(ui::Future<std::vector<UserAssessmentValue>>(
      assessments().getUserAssessmentsValues("sample-user")));
  std::set<std::int64_t> ids;
  for (const auto& a : answers) ids.insert(a.assessmentId());
  EXPECT_EQ(ids, (std::set<std::int64_t>{1, 3, 5, 7}));

  auto segments = await(ui::Future<std::vector<BodySegmentExercise>>(
      exercises().getUserBodySegmentExercises("sample-user")));
  EXPECT_EQ(segments.size(), 4u);
}

struct FailureCase {
  const char* name;
  Endpoint endpoint;
  FaultKind kind;
  // The failure's text form, or its start when `prefixOnly`.
  std::string text;
  bool prefixOnly = false;
};

class RepositoryFailureTest : public RepositoriesTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RepositoryFailureTest, WrapsEveryFailureOnce) {
  const FailureCase& c = GetParam();
  server_.setFault(c.endpoint, {.kind = c.kind});
  std::exception_ptr error;
  switch (c.endpoint) {
    case Endpoint::assessments:
      error = awaitError(ui::Future<std::vector<Assessment>>(assessments().getAssessments()));
      break;
    case Endpoint::assessment:
      error = awaitError(ui::Future<Assessment>(assessments().getAssessment(1)));
      break;
    case Endpoint::submitAssessmentValue:
      error = awaitError(ui::Future<bool>(
          assessments().submitAssessmentValue("sample-user", 1, "2", std::nullopt, false)));
      break;
    case Endpoint::bodySegmentExercises:
      error = awaitError(ui::Future<std::vector<BodySegmentExercise>>(
          exercises().getUserBodySegmentExercises("sample-user")));
      break;
    case Endpoint::assessmentValues:
      FAIL() << "stored answers never fail on the envelope";
  }
  ASSERT_TRUE(error);
  std::string text = textForm(error);
  if (c.prefixOnly) {
    EXPECT_EQ(text.substr(0, c.text.size()), c.text) << text;
    EXPECT_NE(text.substr(0, 22), "Exception: Exception: ") << "wrapped once: " << text;
  } else {
    EXPECT_EQ(text, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Envelope, RepositoryFailureTest,
    ::testing::Values(
        FailureCase{"listNoMessage", Endpoint::assessments, FaultKind::failureWithoutMessage,
                    "Exception: Exception: Error getAssessments"},
        FailureCase{"listMessage", Endpoint::assessments, FaultKind::failure,
                    "Exception: Exception: Injected failure"},
        FailureCase{"oneNoMessage", Endpoint::assessment, FaultKind::failureWithoutMessage,
                    "Exception: Exception: Error getAssessment"},
        FailureCase{"submitNoMessage", Endpoint::submitAssessmentValue,
                    FaultKind::failureWithoutMessage,
                    "Exception: Exception: Error submitAssessmentValue "},
        FailureCase{"segmentsNoMessage", Endpoint::bodySegmentExercises,
                    FaultKind::failureWithoutMessage,
                    "Exception: Exception: Error getUserBodySegmentExercise"},
        FailureCase{"successAsText", Endpoint::assessments, FaultKind::successAsText,
                    "Exception: type 'String' is not a subtype of type 'bool'", true},
        FailureCase{"missingSuccess", Endpoint::bodySegmentExercises, FaultKind::missingSuccess,
                    "Exception: type 'Null' is not a subtype of type 'bool'", true},
        FailureCase{"notObject", Endpoint::assessment, FaultKind::notObject,
                    "Exception: type 'List<dynamic>' is not a subtype", true},
        FailureCase{"notJson", Endpoint::bodySegmentExercises, FaultKind::notJson,
                    "Exception: ", true},
        FailureCase{"status500", Endpoint::assessments, FaultKind::serverError,
                    "Exception: ", true},
        FailureCase{"badRecordFailsTheList", Endpoint::assessments, FaultKind::malformedRecord,
                    "Exception: ", true},
        FailureCase{"badSegmentFailsTheList", Endpoint::bodySegmentExercises,
                    FaultKind::malformedRecord, "Exception: ", true},
        FailureCase{"nullListOfAssessments", Endpoint::assessments, FaultKind::nullResult,
                    "Exception: type 'Null' is not a subtype", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepositoriesTest, EmptyAnswersAndSegmentsWhereTheServiceGivesNone) {
  server_.setFault(Endpoint::assessmentValues, {.kind = FaultKind::failure});
  EXPECT_TRUE(await(ui::Future<std::vector<UserAssessmentValue>>(
                        assessments().getUserAssessmentsValues("sample-user")))
                  .empty());
  for (auto kind : {FaultKind::nullResult, FaultKind::missingResult, FaultKind::emptyResult}) {
    server_.setFault(Endpoint::bodySegmentExercises, {.kind = kind});
    EXPECT_TRUE(await(ui::Future<std::vector<BodySegmentExercise>>(
                          exercises().getUserBodySegmentExercises("sample-user")))
                    .empty());
  }
}

TEST(SubmissionBodyTest, CompactJsonByteForByte) {
  struct Case {
    std::optional<std::string> right;
    bool bilateral;
    std::string body;
  } cases[] = {
      {std::nullopt, false, R"([{"user_id":"u \"1\"","assessment_values":{"12":"Ok"}}])"},
      {"R", true,
       R"([{"user_id":"u \"1\"","assessment_values":{"12":{"left_value":"Ok","right_value":"R"}}}])"},
      {std::nullopt, true,
       R"([{"user_id":"u \"1\"","assessment_values":{"12":{"left_value":"Ok","right_value":null}}}])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssessmentsRepository::submissionBody("u \"1\"", 12, "Ok", c.right, c.bilateral),
              c.body);
  }
}

TEST_F(RepositoriesTest, SubmittedAnswersComeBackForAnOddUserId) {
  // Characters that would split or end a query travel as one encoded value.
  const std::string user = "new user&user_id=sample-user#x";
  EXPECT_TRUE(await(ui::Future<bool>(
      assessments().submitAssessmentValue(user, 2, "Left", std::string("Right"), true))));
  auto answers = await(
      ui::Future<std::vector<UserAssessmentValue>>(assessments().getUserAssessmentsValues(user)));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].userId(), user);
  EXPECT_EQ(answers[0].assessmentId(), 2);
}

TEST_F(RepositoriesTest, TheClientKeepsTheKeysOfItsFirstUse) {
  auto first = container().read(dioProvider);
  EXPECT_EQ(first->options().headers.value("authorization"), std::string("Apikey test-key"));
  keysManager()->updateModuleKeys({.apiKey = "other",
                                   .userId = "second-user",
                                   .apiBaseUrl = std::string("http://127.0.0.1:1")});
  EXPECT_EQ(container().read(dioProvider), first);
  // Still the first server and key: the request succeeds.
  EXPECT_EQ(await(ui::Future<Assessment>(assessments().getAssessment(3))).id(), 3);
}

TEST_F(RepositoriesTest, AWrongKeyFailsEveryRequest) {
  keysManager()->updateModuleKeys({.apiKey = "wrong", .userId = "sample-user"});
  auto error = awaitError(ui::Future<std::vector<Assessment>>(assessments().getAssessments()));
  ASSERT_TRUE(error);
  EXPECT_NE(textForm(error).find("401"), std::string::npos) << textForm(error);
}

}  // namespace
}  // namespace velk
