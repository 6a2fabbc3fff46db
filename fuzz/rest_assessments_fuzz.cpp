// Reads arbitrary bytes as the service's answer for the assessments, as AssessmentsRepository
// does: an object result is one assessment (getAssessment), anything else the list
// (getAssessments).
#include <cstddef>
#include <cstdint>

#include "fuzz/rest_answer_fuzz.h"
#include "module/src/features/assessments/domain/assessment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velk_fuzz::decodeAnswer(data, size, [](const velk::Json* result) {
    if (result != nullptr && result->is_object()) {
      velk_fuzz::checkRecord(velk::Assessment::fromJson(*result));
    } else {
      velk_fuzz::checkRecords(velk::recordListOf<velk::Assessment>(result));
    }
  });
}
