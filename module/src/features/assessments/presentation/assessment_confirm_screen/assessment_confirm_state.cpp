/*
 * Gives the answering state and the submission data their copy, text and hash behaviour. copyWith
 * starts from a full copy and overwrites only the fields named in its arguments. toString spells
 * out each field through RecordText, and hash combines the same fields. In hash, the async outcome
 * is reduced by hashOf to its flags and data, so that equal states hash alike.
 */
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_state.h"

#include <ostream>
#include <utility>

#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {
namespace {

// Equal async values hash alike: their state and their data (errors compare by identity, so a
// hash of "has an error" is enough).
std::size_t hashOf(const AssessmentConfirmState::Value& value) {
  // A value without data passes nullopt, so it hashes the same as any other value with the same
  // flags and no data.
  const SubmissionData* data = value.valueOrNull();
  return hashValues("AsyncValue", value.isLoading(), value.hasError(),
                    data ? std::optional<SubmissionData>(*data) : std::nullopt);
}

}  // namespace

std::string SubmissionData::toString() const {
  // The empty value, the outcome before any submission, prints "null"; for example,
  // SubmissionData(true) prints "true".
  if (!value_) return "null";
  return *value_ ? "true" : "false";
}

std::size_t SubmissionData::hash() const { return hashValues("SubmissionData", value_); }

std::ostream& operator<<(std::ostream& out, const SubmissionData& data) {
  return out << data.toString();
}

AssessmentConfirmState::AssessmentConfirmState(Fields fields)
    : value_(std::move(fields.value)),
      assessment_(std::move(fields.assessment)),
      currentAvailableAssessmentValue_(std::move(fields.currentAvailableAssessmentValue)),
      leftAvailableAssessmentValue_(std::move(fields.leftAvailableAssessmentValue)),
      rightAvailableAssessmentValue_(std::move(fields.rightAvailableAssessmentValue)) {}

AssessmentConfirmState AssessmentConfirmState::initial(Assessment assessment) {
  return AssessmentConfirmState(
      Fields{.value = Value::data(), .assessment = std::move(assessment)});
}

AssessmentConfirmState AssessmentConfirmState::copyWith(const CopyWith& args) const {
  // Starting from a full copy keeps every field that args does not name.
  AssessmentConfirmState copy = *this;
  if (args.value) copy.value_ = *args.value;
  if (args.assessment) copy.assessment_ = *args.assessment;
  // Each answer goes through applyTo with the current field as the fallback.
  copy.currentAvailableAssessmentValue_ =
      args.currentAvailableAssessmentValue.applyTo(currentAvailableAssessmentValue_);
  copy.leftAvailableAssessmentValue_ =
      args.leftAvailableAssessmentValue.applyTo(leftAvailableAssessmentValue_);
  copy.rightAvailableAssessmentValue_ =
      args.rightAvailableAssessmentValue.applyTo(rightAvailableAssessmentValue_);
  return copy;
}

std::string AssessmentConfirmState::toString() const {
  return RecordText("AssessmentConfirmState")
      .field("value", value_)
      .field("assessment", assessment_)
      .field("currentAvailableAssessmentValue", currentAvailableAssessmentValue_)
      .field("leftAvailableAssessmentValue", leftAvailableAssessmentValue_)
      .field("rightAvailableAssessmentValue", rightAvailableAssessmentValue_)
      .str();
}

std::size_t AssessmentConfirmState::hash() const {
  // The async value enters the hash as hashOf's number rather than as itself.
  return hashValues("AssessmentConfirmState", hashOf(value_), assessment_,
                    currentAvailableAssessmentValue_, leftAvailableAssessmentValue_,
                    rightAvailableAssessmentValue_);
}

std::ostream& operator<<(std::ostream& out, const AssessmentConfirmState& state) {
  return out << state.toString();
}

}  // namespace velk
