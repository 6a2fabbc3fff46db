/*
 * Fetches assessments and stored answers from the REST service and posts new answers, decoding
 * each reply through RestEnvelope. Each method reads the client from dioProvider, starts the
 * request and then awaits it. A reply whose envelope reports failure throws, except for stored
 * answers, which yield an empty list instead. Anything thrown inside a method's try block,
 * decoding errors included, is caught and rethrown as an Exception built from its text form.
 * submissionBody builds the JSON text that submitAssessmentValue posts.
 */
#include "module/src/features/assessments/data/assessments_repository.h"

#include "module/src/services/api_client.h"
#include "module/src/services/rest_envelope.h"

namespace velk {
// Builds an AssessmentsRepository that holds only the ref's reader; the client is looked up again
// at each request, not captured here.
const providers::Provider<std::shared_ptr<IAssessmentsRepository>> assessmentRepositoryProvider(
    [](providers::Ref& ref) -> std::shared_ptr<IAssessmentsRepository> {
      return std::make_shared<AssessmentsRepository>(ref.reader());
    },
    {.name = "assessmentRepositoryProvider"});

ui::Task<std::vector<Assessment>> AssessmentsRepository::getAssessments() {
  std::exception_ptr failure;
  try {
    // The request is made before the wait and the client is not held across it: a frame that
    // kept its client alive would keep itself alive through the client's pending request.
    auto request = read_(dioProvider)->get("/api/v1/assessments");
    RestEnvelope envelope(co_await request);
    if (!envelope.success()) throw Exception(envelope.errorMessage("Error getAssessments"));
    co_return recordListOf<Assessment>(envelope.result());
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only when the try block threw, since every success path co_returns; whatever was
  // caught, its text form becomes the message of a new Exception.
  throw Exception(textForm(failure));
}

ui::Task<Assessment> AssessmentsRepository::getAssessment(std::int64_t id) {
  std::exception_ptr failure;
  try {
    auto request = read_(dioProvider)->get("/api/v1/assessments/" + std::to_string(id));
    RestEnvelope envelope(co_await request);
    if (!envelope.success()) throw Exception(envelope.errorMessage("Error getAssessment"));
    // A missing result or one that is not an object throws TypeError naming the kind found, "Null"
    // when there was no result; the catch below rewraps it like any other failure.
    const Json* result = envelope.result();
    if (result == nullptr || !result->is_object()) {
      throw TypeError::mismatch(result ? jsonKindName(*result) : "Null", "Map<String, dynamic>",
                                "result");
    }
    co_return Assessment::fromJson(*result);
  } catch (...) {
    failure = std::current_exception();
  }
  throw Exception(textForm(failure));
}

ui::Task<std::vector<UserAssessmentValue>> AssessmentsRepository::getUserAssessmentsValues(
    std::string userId) {
  std::exception_ptr failure;
  try {
    // The user id goes as one encoded query value, so no character of it can change the request.
    platform::QueryParameters query{{"user_id", userId}};
    auto request = read_(dioProvider)->get("/api/v1/assessment_values", query);
    RestEnvelope envelope(co_await request);
    // Unlike the other reads, a failure reported by the service gives an empty list rather than an
    // error; transport and decoding failures still throw.
    if (!envelope.success()) co_return std::vector<UserAssessmentValue>{};
    co_return recordListOf<UserAssessmentValue>(envelope.result());
  } catch (...) {
    failure = std::current_exception();
  }
  throw Exception(textForm(failure));
}

ui::Task<bool> AssessmentsRepository::submitAssessmentValue(std::string userId,
                                                            std::int64_t assessmentId,
                                                            std::string leftValue,
                                                            std::optional<std::string> rightValue,
                                                            bool isBilateral) {
  std::exception_ptr failure;
  try {
    std::string body = submissionBody(userId, assessmentId, leftValue, rightValue, isBilateral);
    auto request = read_(dioProvider)->post("/api/v1/assessment_values", std::move(body));
    RestEnvelope envelope(co_await request);
    if (!envelope.success()) {
      throw Exception(envelope.errorMessage("Error submitAssessmentValue "));
    }
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  throw Exception(textForm(failure));
}

// Example: user "u", assessment 7, left "3", not bilateral gives an array of one object with
// user_id "u" and assessment_values {"7": "3"}; bilateral with no right value maps "7" to
// {"left_value": "3", "right_value": null}. The right value is ignored when isBilateral is false.
std::string AssessmentsRepository::submissionBody(const std::string& userId,
                                                  std::int64_t assessmentId,
                                                  const std::string& leftValue,
                                                  const std::optional<std::string>& rightValue,
                                                  bool isBilateral) {
  Json answer;
  if (isBilateral) {
    answer = Json::object();
    answer["left_value"] = leftValue;
    answer["right_value"] = rightValue ? Json(*rightValue) : Json(nullptr);
  } else {
    answer = leftValue;
  }
  Json values = Json::object();
  // The assessment id becomes a string key, since JSON object keys are strings.
  values[std::to_string(assessmentId)] = std::move(answer);
  Json entry = Json::object();
  entry["user_id"] = userId;
  entry["assessment_values"] = std::move(values);
  return Json::array({std::move(entry)}).dump();
}

}  // namespace velk
