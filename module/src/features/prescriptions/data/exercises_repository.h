#pragma once

#include <memory>
#include <string>
#include <vector>

#include "module/src/features/prescriptions/domain/body_segment_exercise.h"
#include "providers/provider.h"
#include "ui/async/task.h"

namespace velk {

// Where the prescriptions feature gets the exercises prescribed to a user.
class IExercisesRepository {
 public:
  virtual ~IExercisesRepository() = default;
  // The user's exercises by body segment, in the service's order.
  virtual ui::Task<std::vector<BodySegmentExercise>> getUserBodySegmentExercises(
      std::string userId) = 0;
};

// The REST implementation: reads the client from dioProvider at every request and wraps every
// failure in an Exception whose message is the failure's text form.
class ExercisesRepository : public IExercisesRepository {
 public:
  explicit ExercisesRepository(providers::Reader read) : read_(read) {}
  ui::Task<std::vector<BodySegmentExercise>> getUserBodySegmentExercises(
      std::string userId) override;

 private:
  providers::Reader read_;
};

extern const providers::Provider<std::shared_ptr<IExercisesRepository>> exercisesRepositoryProvider;

}  // namespace velk
