// Reads arbitrary bytes as the service's answer with the user's body segments and their
// exercises, as ExercisesRepository::getUserBodySegmentExercises does (a null result is none).
#include <cstddef>
#include <cstdint>

#include "fuzz/rest_answer_fuzz.h"
#include "module/src/features/prescriptions/domain/body_segment_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velk_fuzz::decodeAnswer(data, size, [](const velk::Json* result) {
    if (result == nullptr) return;
    velk_fuzz::checkRecords(velk::recordListOf<velk::BodySegmentExercise>(result));
  });
}
