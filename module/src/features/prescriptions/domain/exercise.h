#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "module/src/features/prescriptions/domain/exercise_cue.h"
#include "module/src/utils/json_reader.h"
#include "module/src/utils/list_view.h"

namespace velk {

// One prescribed exercise with its video, picture, reasons and instruction cues. An absent list
// and an empty one are different values.
class Exercise {
 public:
  struct Fields {
    std::string name{};
    std::optional<std::string> exerciseVideo{};
    std::optional<std::string> exerciseImage{};
    std::optional<std::vector<std::string>> reason{};
    std::optional<std::vector<ExerciseCue>> exerciseCues{};
  };

  explicit Exercise(Fields fields);
  // Decodes the keys in declared order, each cue by ExerciseCue::fromJson; the first that fails
  // throws and no record is made.
  static Exercise fromJson(const Json& json);

  const std::string& name() const { return name_; }
  const std::optional<std::string>& exerciseVideo() const { return exerciseVideo_; }
  const std::optional<std::string>& exerciseImage() const { return exerciseImage_; }
  // A new read-only view of the reasons, or nullopt when the record has none.
  std::optional<ListView<std::string>> reason() const { return reason_; }
  // A new read-only view of the cues, or nullopt when the record has none.
  std::optional<ListView<ExerciseCue>> exerciseCues() const { return exerciseCues_; }

  // The record under its snake_case keys, in declared order; cues through their own toJson.
  Json toJson() const;
  // "Exercise(name: ..., exerciseVideo: ..., exerciseImage: ..., reason: [...], exerciseCues:
  // [...])".
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const Exercise& other) const = default;

 private:
  std::string name_;
  std::optional<std::string> exerciseVideo_;
  std::optional<std::string> exerciseImage_;
  std::optional<ListView<std::string>> reason_;
  std::optional<ListView<ExerciseCue>> exerciseCues_;
};

std::ostream& operator<<(std::ostream& out, const Exercise& value);

}  // namespace velk

template <>
struct std::hash<velk::Exercise> {
  std::size_t operator()(const velk::Exercise& value) const { return value.hash(); }
};
