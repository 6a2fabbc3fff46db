#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "module/src/features/assessments/domain/assessment.h"
#include "module/src/features/assessments/domain/available_assessment_value.h"
#include "module/src/utils/optional_arg.h"
#include "providers/async_value.h"

namespace velk {

// The data of a submission's outcome: nothing before any submission, true after a success.
// Its text form is "null" or "true", under the type name "dynamic".
class SubmissionData {
 public:
  SubmissionData() = default;
  explicit SubmissionData(bool value) : value_(value) {}

  const std::optional<bool>& value() const { return value_; }
  static std::string typeName() { return "dynamic"; }
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const SubmissionData& other) const = default;

 private:
  std::optional<bool> value_;
};

std::ostream& operator<<(std::ostream& out, const SubmissionData& data);

// The state of answering one assessment: the outcome of the last submission, the assessment, the
// answer being picked and the recorded answers of the first (or only) and the second side.
class AssessmentConfirmState {
 public:
  using Value = providers::AsyncValue<SubmissionData>;

  struct Fields {
    Value value = Value::data();
    Assessment assessment;
    std::optional<AvailableAssessmentValue> currentAvailableAssessmentValue{};
    std::optional<AvailableAssessmentValue> leftAvailableAssessmentValue{};
    std::optional<AvailableAssessmentValue> rightAvailableAssessmentValue{};
  };

  // Arguments of copyWith: each named field takes the given value, the others are kept; an answer
  // named as std::nullopt is cleared.
  struct CopyWith {
    std::optional<Value> value{};
    std::optional<Assessment> assessment{};
    OptionalArg<AvailableAssessmentValue> currentAvailableAssessmentValue{};
    OptionalArg<AvailableAssessmentValue> leftAvailableAssessmentValue{};
    OptionalArg<AvailableAssessmentValue> rightAvailableAssessmentValue{};
  };

  explicit AssessmentConfirmState(Fields fields);
  // The state before anything happens: no submission yet (data holding nothing), no answers.
  static AssessmentConfirmState initial(Assessment assessment);

  const Value& value() const { return value_; }
  const Assessment& assessment() const { return assessment_; }
  const std::optional<AvailableAssessmentValue>& currentAvailableAssessmentValue() const {
    return currentAvailableAssessmentValue_;
  }
  const std::optional<AvailableAssessmentValue>& leftAvailableAssessmentValue() const {
    return leftAvailableAssessmentValue_;
  }
  const std::optional<AvailableAssessmentValue>& rightAvailableAssessmentValue() const {
    return rightAvailableAssessmentValue_;
  }

  AssessmentConfirmState copyWith(const CopyWith& args) const;
  // "AssessmentConfirmState(value: ..., assessment: ..., currentAvailableAssessmentValue: ...,
  // leftAvailableAssessmentValue: ..., rightAvailableAssessmentValue: ...)".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const AssessmentConfirmState& other) const = default;

 private:
  Value value_;
  Assessment assessment_;
  std::optional<AvailableAssessmentValue> currentAvailableAssessmentValue_;
  std::optional<AvailableAssessmentValue> leftAvailableAssessmentValue_;
  std::optional<AvailableAssessmentValue> rightAvailableAssessmentValue_;
};

std::ostream& operator<<(std::ostream& out, const AssessmentConfirmState& state);

}  // namespace velk

template <>
struct std::hash<velk::AssessmentConfirmState> {
  std::size_t operator()(const velk::AssessmentConfirmState& state) const { return state.hash(); }
};
