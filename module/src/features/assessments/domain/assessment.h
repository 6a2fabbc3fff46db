#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "module/src/features/assessments/domain/available_assessment_value.h"
#include "module/src/utils/date_time.h"
#include "module/src/utils/json_reader.h"
#include "module/src/utils/list_view.h"
#include "module/src/utils/optional_arg.h"

namespace velk {

// One movement test with its texts, media, cues and answer options. Equal assessments (all
// fifteen fields) share one answer controller, so equality covers hasUserData too.
class Assessment {
 public:
  struct Fields {
    std::int64_t id = 0;
    std::int64_t partnerId = 0;
    std::string label{};
    std::optional<std::string> assessmentThumbnail{};
    std::optional<std::string> assessmentVideo{};
    std::optional<std::string> assessmentType{};
    std::vector<std::string> cues{};
    std::string description{};
    DateTime createdAt;
    DateTime updatedAt;
    std::vector<AvailableAssessmentValue> availableAssessmentValues{};
    bool isBilateral = false;
    bool hasUserData = false;
    std::optional<std::string> assessmentQuestion{};
    std::optional<std::string> answeringDirections{};
  };

  // Arguments of copyWith: each named field takes the given value, the others are kept (the two
  // lists are then shared with the record copied).
  struct CopyWith {
    std::optional<std::int64_t> id{};
    std::optional<std::int64_t> partnerId{};
    std::optional<std::string> label{};
    OptionalArg<std::string> assessmentThumbnail{};
    OptionalArg<std::string> assessmentVideo{};
    OptionalArg<std::string> assessmentType{};
    std::optional<std::vector<std::string>> cues{};
    std::optional<std::string> description{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<std::vector<AvailableAssessmentValue>> availableAssessmentValues{};
    std::optional<bool> isBilateral{};
    std::optional<bool> hasUserData{};
    OptionalArg<std::string> assessmentQuestion{};
    OptionalArg<std::string> answeringDirections{};
  };

  explicit Assessment(Fields fields);
  // Decodes the keys in declared order, each option by AvailableAssessmentValue::fromJson; the
  // first that fails throws and no record is made. A missing or null "has_user_data" is false.
  static Assessment fromJson(const Json& json);

  std::int64_t id() const { return id_; }
  std::int64_t partnerId() const { return partnerId_; }
  const std::string& label() const { return label_; }
  const std::optional<std::string>& assessmentThumbnail() const { return assessmentThumbnail_; }
  const std::optional<std::string>& assessmentVideo() const { return assessmentVideo_; }
  const std::optional<std::string>& assessmentType() const { return assessmentType_; }
  // A new read-only view of the record's cue texts.
  ListView<std::string> cues() const { return cues_; }
  const std::string& description() const { return description_; }
  const DateTime& createdAt() const { return createdAt_; }
  const DateTime& updatedAt() const { return updatedAt_; }
  // A new read-only view of the record's answer options.
  ListView<AvailableAssessmentValue> availableAssessmentValues() const {
    return availableAssessmentValues_;
  }
  bool isBilateral() const { return isBilateral_; }
  bool hasUserData() const { return hasUserData_; }
  const std::optional<std::string>& assessmentQuestion() const { return assessmentQuestion_; }
  const std::optional<std::string>& answeringDirections() const { return answeringDirections_; }

  Assessment copyWith(const CopyWith& args) const;
  // The record under its snake_case keys, in declared order.
  Json toJson() const;
  // "Assessment(id: 1, partnerId: 2, ..., cues: [a, b], ...)".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const Assessment& other) const = default;

 private:
  std::int64_t id_;
  std::int64_t partnerId_;
  std::string label_;
  std::optional<std::string> assessmentThumbnail_;
  std::optional<std::string> assessmentVideo_;
  std::optional<std::string> assessmentType_;
  ListView<std::string> cues_;
  std::string description_;
  DateTime createdAt_;
  DateTime updatedAt_;
  ListView<AvailableAssessmentValue> availableAssessmentValues_;
  bool isBilateral_;
  bool hasUserData_;
  std::optional<std::string> assessmentQuestion_;
  std::optional<std::string> answeringDirections_;
};

std::ostream& operator<<(std::ostream& out, const Assessment& value);

}  // namespace velk

template <>
struct std::hash<velk::Assessment> {
  std::size_t operator()(const velk::Assessment& value) const { return value.hash(); }
};
