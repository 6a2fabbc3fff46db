#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "module/src/utils/date_time.h"
#include "module/src/utils/json_reader.h"

namespace velk {

// One instruction text of a prescribed exercise.
class ExerciseCue {
 public:
  struct Fields {
    std::int64_t id = 0;
    std::int64_t exerciseId = 0;
    std::string label{};
    DateTime createdAt;
    DateTime updatedAt;
  };

  explicit ExerciseCue(Fields fields);
  // Decodes the keys in declared order; the first that fails throws and no record is made.
  static ExerciseCue fromJson(const Json& json);

  std::int64_t id() const { return id_; }
  std::int64_t exerciseId() const { return exerciseId_; }
  const std::string& label() const { return label_; }
  const DateTime& createdAt() const { return createdAt_; }
  const DateTime& updatedAt() const { return updatedAt_; }

  // The record under its snake_case keys, in declared order.
  Json toJson() const;
  // "ExerciseCue(id: 1, exerciseId: 2, label: ..., createdAt: ..., updatedAt: ...)".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const ExerciseCue& other) const = default;

 private:
  std::int64_t id_;
  std::int64_t exerciseId_;
  std::string label_;
  DateTime createdAt_;
  DateTime updatedAt_;
};

std::ostream& operator<<(std::ostream& out, const ExerciseCue& value);

}  // namespace velk

template <>
struct std::hash<velk::ExerciseCue> {
  std::size_t operator()(const velk::ExerciseCue& value) const { return value.hash(); }
};
