/*
 * Builds, encodes and prints one instruction cue of an exercise, and all five of its fields are
 * required. fromJson fails on the first missing or mistyped key. toJson writes the same snake_case
 * keys with the dates through jsonValue, and toString and hash take the fields in declared order.
 */
#include "module/src/features/prescriptions/domain/exercise_cue.h"

#include <ostream>
#include <utility>

#include "module/src/utils/json_writer.h"
#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {

ExerciseCue::ExerciseCue(Fields fields)
    : id_(fields.id),
      exerciseId_(fields.exerciseId),
      label_(std::move(fields.label)),
      createdAt_(fields.createdAt),
      updatedAt_(fields.updatedAt) {}

ExerciseCue ExerciseCue::fromJson(const Json& json) {
  const JsonReader reader(json, "ExerciseCue");
  // A braced initialiser runs in order, so the keys are read, and fail, in declared order.
  return ExerciseCue(Fields{
      .id = reader.requireInt("id"),
      .exerciseId = reader.requireInt("exercise_id"),
      .label = reader.requireString("label"),
      .createdAt = reader.requireDate("created_at"),
      .updatedAt = reader.requireDate("updated_at"),
  });
}

Json ExerciseCue::toJson() const {
  Json json = Json::object();
  json["id"] = id_;
  json["exercise_id"] = exerciseId_;
  json["label"] = label_;
  json["created_at"] = jsonValue(createdAt_);
  json["updated_at"] = jsonValue(updatedAt_);
  return json;
}

std::string ExerciseCue::toString() const {
  return RecordText("ExerciseCue")
      .field("id", id_)
      .field("exerciseId", exerciseId_)
      .field("label", label_)
      .field("createdAt", createdAt_)
      .field("updatedAt", updatedAt_)
      .str();
}

std::size_t ExerciseCue::hash() const {
  // hash and the defaulted == both include the two timestamps, so two cues that differ only in
  // updated_at are different values.
  return hashValues("ExerciseCue", id_, exerciseId_, label_, createdAt_, updatedAt_);
}

std::ostream& operator<<(std::ostream& out, const ExerciseCue& value) {
  return out << value.toString();
}

}  // namespace velk
