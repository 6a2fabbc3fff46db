#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "module/src/features/prescriptions/domain/exercise.h"
#include "module/src/utils/json_reader.h"
#include "module/src/utils/list_view.h"

namespace velk {

// One body segment of the user with the exercises prescribed for it. The field and its JSON key
// lack the r of "exercises", as the service spells the key.
class BodySegmentExercise {
 public:
  struct Fields {
    std::int64_t bodySegmentId = 0;
    std::string status{};
    std::optional<std::string> label{};
    std::vector<Exercise> prescribedExecises{};
  };

  explicit BodySegmentExercise(Fields fields);
  // Decodes the keys in declared order, each exercise by Exercise::fromJson (depth first); the
  // first that fails throws and no record is made.
  static BodySegmentExercise fromJson(const Json& json);

  std::int64_t bodySegmentId() const { return bodySegmentId_; }
  const std::string& status() const { return status_; }
  const std::optional<std::string>& label() const { return label_; }
  // A new read-only view of the segment's exercises.
  ListView<Exercise> prescribedExecises() const { return prescribedExecises_; }

  // The record under its snake_case keys, in declared order; exercises through their own toJson.
  Json toJson() const;
  // "BodySegmentExercise(bodySegmentId: 1, status: ..., label: ..., prescribedExecises: [...])".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const BodySegmentExercise& other) const = default;

 private:
  std::int64_t bodySegmentId_;
  std::string status_;
  std::optional<std::string> label_;
  ListView<Exercise> prescribedExecises_;
};

std::ostream& operator<<(std::ostream& out, const BodySegmentExercise& value);

}  // namespace velk

template <>
struct std::hash<velk::BodySegmentExercise> {
  std::size_t operator()(const velk::BodySegmentExercise& value) const { return value.hash(); }
};
