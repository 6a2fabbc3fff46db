/*
 * Builds, encodes and prints the record of one body segment with its prescribed exercises.
 * fromJson reads the record through JsonReader, and toJson writes it back under the same keys.
 * toString and hash pass every field to shared helpers, so text, hash and the defaulted equality
 * all cover the same four fields.
 */
#include "module/src/features/prescriptions/domain/body_segment_exercise.h"

#include <ostream>
#include <utility>

#include "module/src/utils/json_writer.h"
#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {

// bodySegmentId is copied and the rest are moved; the exercise vector becomes the ListView member
// that the accessor hands out.
BodySegmentExercise::BodySegmentExercise(Fields fields)
    : bodySegmentId_(fields.bodySegmentId),
      status_(std::move(fields.status)),
      label_(std::move(fields.label)),
      prescribedExecises_(std::move(fields.prescribedExecises)) {}

BodySegmentExercise BodySegmentExercise::fromJson(const Json& json) {
  const JsonReader reader(json, "BodySegmentExercise");
  // A braced initialiser runs in order, so the keys are read, and fail, in declared order.
  return BodySegmentExercise(Fields{
      .bodySegmentId = reader.requireInt("body_segment_id"),
      .status = reader.requireString("status"),
      .label = reader.optionalString("label"),
      .prescribedExecises = reader.requireRecordList<Exercise>("prescribed_execises"),
  });
}

Json BodySegmentExercise::toJson() const {
  Json json = Json::object();
  json["body_segment_id"] = bodySegmentId_;
  json["status"] = status_;
  json["label"] = jsonValue(label_);
  json["prescribed_execises"] = jsonValue(prescribedExecises_);
  return json;
}

std::string BodySegmentExercise::toString() const {
  return RecordText("BodySegmentExercise")
      .field("bodySegmentId", bodySegmentId_)
      .field("status", status_)
      .field("label", label_)
      .field("prescribedExecises", prescribedExecises_)
      .str();
}

std::size_t BodySegmentExercise::hash() const {
  // The type name is hashed along with the same four fields that operator== compares, so equal
  // records hash alike.
  return hashValues("BodySegmentExercise", bodySegmentId_, status_, label_, prescribedExecises_);
}

std::ostream& operator<<(std::ostream& out, const BodySegmentExercise& value) {
  return out << value.toString();
}

}  // namespace velk
