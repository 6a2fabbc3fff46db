#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "module/src/utils/date_time.h"
#include "module/src/utils/json_reader.h"

namespace velk {

// One answer that the user has already stored on the service.
class UserAssessmentValue {
 public:
  struct Fields {
    std::int64_t id = 0;
    std::string userId{};
    std::int64_t velkUserId = 0;
    std::int64_t partnerId = 0;
    std::int64_t assessmentId = 0;
    std::optional<std::string> value{};
    DateTime createdAt;
    DateTime updatedAt;
  };

  explicit UserAssessmentValue(Fields fields);
  // Decodes the keys in declared order; the first that fails throws and no record is made.
  static UserAssessmentValue fromJson(const Json& json);

  std::int64_t id() const { return id_; }
  const std::string& userId() const { return userId_; }
  std::int64_t velkUserId() const { return velkUserId_; }
  std::int64_t partnerId() const { return partnerId_; }
  std::int64_t assessmentId() const { return assessmentId_; }
  const std::optional<std::string>& value() const { return value_; }
  const DateTime& createdAt() const { return createdAt_; }
  const DateTime& updatedAt() const { return updatedAt_; }

  // The record under its snake_case keys, in declared order.
  Json toJson() const;
  // "UserAssessmentValue(id: 1, userId: ..., updatedAt: ...)".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const UserAssessmentValue& other) const = default;

 private:
  std::int64_t id_;
  std::string userId_;
  std::int64_t velkUserId_;
  std::int64_t partnerId_;
  std::int64_t assessmentId_;
  std::optional<std::string> value_;
  DateTime createdAt_;
  DateTime updatedAt_;
};

std::ostream& operator<<(std::ostream& out, const UserAssessmentValue& value);

}  // namespace velk

template <>
struct std::hash<velk::UserAssessmentValue> {
  std::size_t operator()(const velk::UserAssessmentValue& value) const { return value.hash(); }
};
