/*
 * Builds, encodes and prints one prescribed exercise. The reason and cue lists stay optional
 * throughout: fromJson reads them with the optional readers, and the constructor wraps a present
 * vector in a ListView and keeps nullopt as nullopt. toJson, toString and hash pass those
 * optionals on unchanged, so an absent list is never turned into an empty one.
 */
#include "module/src/features/prescriptions/domain/exercise.h"

#include <ostream>
#include <utility>

#include "module/src/utils/json_writer.h"
#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {
namespace {

// A present vector is moved into a ListView; an absent one stays nullopt. For example, nullopt
// gives nullopt, while a present vector of zero items gives an empty view, so the two cases stay
// apart.
template <class T>
std::optional<ListView<T>> ownedList(std::optional<std::vector<T>> list) {
  if (!list) return std::nullopt;
  return ListView<T>(std::move(*list));
}

}  // namespace

Exercise::Exercise(Fields fields)
    : name_(std::move(fields.name)),
      exerciseVideo_(std::move(fields.exerciseVideo)),
      exerciseImage_(std::move(fields.exerciseImage)),
      reason_(ownedList(std::move(fields.reason))),
      exerciseCues_(ownedList(std::move(fields.exerciseCues))) {}

Exercise Exercise::fromJson(const Json& json) {
  const JsonReader reader(json, "Exercise");
  // A braced initialiser runs in order, so the keys are read, and fail, in declared order.
  return Exercise(Fields{
      .name = reader.requireString("name"),
      .exerciseVideo = reader.optionalString("exercise_video"),
      .exerciseImage = reader.optionalString("exercise_image"),
      .reason = reader.optionalStringList("reason"),
      .exerciseCues = reader.optionalRecordList<ExerciseCue>("exercise_cues"),
  });
}

Json Exercise::toJson() const {
  Json json = Json::object();
  json["name"] = name_;
  json["exercise_video"] = jsonValue(exerciseVideo_);
  json["exercise_image"] = jsonValue(exerciseImage_);
  json["reason"] = jsonValue(reason_);
  json["exercise_cues"] = jsonValue(exerciseCues_);
  return json;
}

std::string Exercise::toString() const {
  return RecordText("Exercise")
      .field("name", name_)
      .field("exerciseVideo", exerciseVideo_)
      .field("exerciseImage", exerciseImage_)
      .field("reason", reason_)
      .field("exerciseCues", exerciseCues_)
      .str();
}

std::size_t Exercise::hash() const {
  return hashValues("Exercise", name_, exerciseVideo_, exerciseImage_, reason_, exerciseCues_);
}

std::ostream& operator<<(std::ostream& out, const Exercise& value) {
  return out << value.toString();
}

}  // namespace velk
