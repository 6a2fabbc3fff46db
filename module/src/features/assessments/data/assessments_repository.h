#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "module/src/features/assessments/domain/assessment.h"
#include "module/src/features/assessments/domain/user_assessment_value.h"
#include "providers/provider.h"
#include "ui/async/task.h"

namespace velk {

// What the assessments feature asks of the REST service.
class IAssessmentsRepository {
 public:
  virtual ~IAssessmentsRepository() = default;
  virtual ui::Task<std::vector<Assessment>> getAssessments() = 0;
  virtual ui::Task<Assessment> getAssessment(std::int64_t id) = 0;
  // The user's stored answers; an empty list when the service says it failed.
  virtual ui::Task<std::vector<UserAssessmentValue>> getUserAssessmentsValues(
      std::string userId) = 0;
  // Completes with true or fails.
  virtual ui::Task<bool> submitAssessmentValue(std::string userId, std::int64_t assessmentId,
                                               std::string leftValue,
                                               std::optional<std::string> rightValue,
                                               bool isBilateral) = 0;
};

// The REST implementation: reads the client from dioProvider at every request and wraps every
// failure in an Exception whose message is the failure's text form.
class AssessmentsRepository : public IAssessmentsRepository {
 public:
  explicit AssessmentsRepository(providers::Reader read) : read_(read) {}

  ui::Task<std::vector<Assessment>> getAssessments() override;
  ui::Task<Assessment> getAssessment(std::int64_t id) override;
  ui::Task<std::vector<UserAssessmentValue>> getUserAssessmentsValues(std::string userId) override;
  ui::Task<bool> submitAssessmentValue(std::string userId, std::int64_t assessmentId,
                                       std::string leftValue, std::optional<std::string> rightValue,
                                       bool isBilateral) override;

  // The compact POST body of one answer.
  static std::string submissionBody(const std::string& userId, std::int64_t assessmentId,
                                    const std::string& leftValue,
                                    const std::optional<std::string>& rightValue, bool isBilateral);

 private:
  providers::Reader read_;
};

extern const providers::Provider<std::shared_ptr<IAssessmentsRepository>>
    assessmentRepositoryProvider;

}  // namespace velk
