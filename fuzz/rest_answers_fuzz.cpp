// Reads arbitrary bytes as the service's answer with the user's stored answers, as
// AssessmentsRepository::getUserAssessmentsValues does.
#include <cstddef>
#include <cstdint>

#include "fuzz/rest_answer_fuzz.h"
#include "module/src/features/assessments/domain/user_assessment_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velk_fuzz::decodeAnswer(data, size, [](const velk::Json* result) {
    velk_fuzz::checkRecords(velk::recordListOf<velk::UserAssessmentValue>(result));
  });
}
