#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "module/src/utils/date_time.h"
#include "module/src/utils/json_reader.h"
#include "module/src/utils/optional_arg.h"

namespace velk {

// One answer option of an assessment; its `value` is the text that a submission carries.
class AvailableAssessmentValue {
 public:
  struct Fields {
    std::int64_t id = 0;
    std::string description{};
    std::int64_t assessmentId = 0;
    std::string value{};
    std::optional<std::string> assessmentValueImage{};
    DateTime createdAt;
    DateTime updatedAt;
  };

  // Arguments of copyWith: each named field takes the given value, the others are kept.
  struct CopyWith {
    std::optional<std::int64_t> id{};
    std::optional<std::string> description{};
    std::optional<std::int64_t> assessmentId{};
    std::optional<std::string> value{};
    OptionalArg<std::string> assessmentValueImage{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
  };

  explicit AvailableAssessmentValue(Fields fields);
  // Decodes the keys in declared order; the first that fails throws TypeError (or the date's
  // FormatException) and no record is made.
  static AvailableAssessmentValue fromJson(const Json& json);
  // A placeholder option: id 0, empty texts and image, created and updated now (local time, read
  // twice). Slider answers fill in its value.
  static AvailableAssessmentValue blank();

  std::int64_t id() const { return id_; }
  const std::string& description() const { return description_; }
  std::int64_t assessmentId() const { return assessmentId_; }
  const std::string& value() const { return value_; }
  const std::optional<std::string>& assessmentValueImage() const { return assessmentValueImage_; }
  const DateTime& createdAt() const { return createdAt_; }
  const DateTime& updatedAt() const { return updatedAt_; }

  AvailableAssessmentValue copyWith(const CopyWith& args) const;
  // The record under its snake_case keys, in declared order.
  Json toJson() const;
  // "AvailableAssessmentValue(id: 1, description: ..., updatedAt: ...)".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const AvailableAssessmentValue& other) const = default;

 private:
  std::int64_t id_;
  std::string description_;
  std::int64_t assessmentId_;
  std::string value_;
  std::optional<std::string> assessmentValueImage_;
  DateTime createdAt_;
  DateTime updatedAt_;
};

std::ostream& operator<<(std::ostream& out, const AvailableAssessmentValue& value);

}  // namespace velk

template <>
struct std::hash<velk::AvailableAssessmentValue> {
  std::size_t operator()(const velk::AvailableAssessmentValue& value) const { return value.hash(); }
};
