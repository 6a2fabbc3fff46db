/*
 * Fetches a user's exercises, grouped by body segment, over REST and turns the response envelope
 * into BodySegmentExercise records. The provider gives each repository a reader, so the client is
 * looked up at each request.
 */
#include "module/src/features/prescriptions/data/exercises_repository.h"

#include "module/src/services/api_client.h"
#include "module/src/services/rest_envelope.h"

namespace velk {

const providers::Provider<std::shared_ptr<IExercisesRepository>> exercisesRepositoryProvider(
    [](providers::Ref& ref) -> std::shared_ptr<IExercisesRepository> {
      return std::make_shared<ExercisesRepository>(ref.reader());
    },
    {.name = "exercisesRepositoryProvider"});

ui::Task<std::vector<BodySegmentExercise>> ExercisesRepository::getUserBodySegmentExercises(
    std::string userId) {
  std::exception_ptr failure;
  try {
    // Made before the wait, without holding the client across it (see AssessmentsRepository).
    platform::QueryParameters query{{"user_id", userId}};
    auto request = read_(dioProvider)->get("/api/v1/body_segments/body_segment_exercises", query);
    RestEnvelope envelope(co_await request);
    if (!envelope.success()) {
      throw Exception(envelope.errorMessage("Error getUserBodySegmentExercise"));
    }
    // A missing or null "result" is an empty list.
    if (envelope.result() == nullptr) co_return std::vector<BodySegmentExercise>{};
    co_return recordListOf<BodySegmentExercise>(envelope.result());
  } catch (...) {
    failure = std::current_exception();
  }
  // Any throw inside the try is caught there, including the envelope's own error and a failed
  // decode, and rethrown as a new Exception made from its text form, so callers see only
  // Exception.
  throw Exception(textForm(failure));
}

}  // namespace velk
