/*
 * Builds, copies, encodes and prints one answer option. fromJson reads seven keys through a
 * JsonReader into Fields. blank makes a placeholder whose value is filled in later. copyWith
 * overwrites only the fields it is given. toJson, toString and hash each cover all seven fields by
 * hand.
 */
#include "module/src/features/assessments/domain/available_assessment_value.h"

#include <ostream>
#include <utility>

#include "module/src/utils/json_writer.h"
#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {

AvailableAssessmentValue::AvailableAssessmentValue(Fields fields)
    : id_(fields.id),
      description_(std::move(fields.description)),
      assessmentId_(fields.assessmentId),
      value_(std::move(fields.value)),
      assessmentValueImage_(std::move(fields.assessmentValueImage)),
      createdAt_(fields.createdAt),
      updatedAt_(fields.updatedAt) {}

AvailableAssessmentValue AvailableAssessmentValue::fromJson(const Json& json) {
  const JsonReader reader(json, "AvailableAssessmentValue");
  // A braced initialiser runs in order, so the keys are read, and fail, in declared order.
  return AvailableAssessmentValue(Fields{
      .id = reader.requireInt("id"),
      .description = reader.requireString("description"),
      .assessmentId = reader.requireInt("assessment_id"),
      .value = reader.requireString("value"),
      .assessmentValueImage = reader.optionalString("assessment_value_image"),
      .createdAt = reader.requireDate("created_at"),
      .updatedAt = reader.requireDate("updated_at"),
  });
}

// createdAt is read before the Fields list and updatedAt inside it, so the two clock readings can
// differ. Two blank() results are equal only if both of their readings match.
AvailableAssessmentValue AvailableAssessmentValue::blank() {
  const DateTime createdAt = DateTime::now();
  // The image is an engaged empty string, not nullopt, so a blank never equals an option decoded
  // without an image.
  return AvailableAssessmentValue(Fields{
      .id = 0,
      .description = "",
      .assessmentId = 0,
      .value = "",
      .assessmentValueImage = "",
      .createdAt = createdAt,
      .updatedAt = DateTime::now(),
  });
}

AvailableAssessmentValue AvailableAssessmentValue::copyWith(const CopyWith& args) const {
  AvailableAssessmentValue copy = *this;
  if (args.id) copy.id_ = *args.id;
  if (args.description) copy.description_ = *args.description;
  if (args.assessmentId) copy.assessmentId_ = *args.assessmentId;
  if (args.value) copy.value_ = *args.value;
  // The optional image goes through OptionalArg::applyTo; the other fields are replaced only when
  // given.
  copy.assessmentValueImage_ = args.assessmentValueImage.applyTo(assessmentValueImage_);
  if (args.createdAt) copy.createdAt_ = *args.createdAt;
  if (args.updatedAt) copy.updatedAt_ = *args.updatedAt;
  return copy;
}

// The image and the dates go through jsonValue, and the remaining fields are assigned directly
// under the keys fromJson reads.
Json AvailableAssessmentValue::toJson() const {
  Json json = Json::object();
  json["id"] = id_;
  json["description"] = description_;
  json["assessment_id"] = assessmentId_;
  json["value"] = value_;
  json["assessment_value_image"] = jsonValue(assessmentValueImage_);
  json["created_at"] = jsonValue(createdAt_);
  json["updated_at"] = jsonValue(updatedAt_);
  return json;
}

std::string AvailableAssessmentValue::toString() const {
  return RecordText("AvailableAssessmentValue")
      .field("id", id_)
      .field("description", description_)
      .field("assessmentId", assessmentId_)
      .field("value", value_)
      .field("assessmentValueImage", assessmentValueImage_)
      .field("createdAt", createdAt_)
      .field("updatedAt", updatedAt_)
      .str();
}

// Seeded with the type name, then all seven fields, matching what the defaulted operator==
// compares.
std::size_t AvailableAssessmentValue::hash() const {
  return hashValues("AvailableAssessmentValue", id_, description_, assessmentId_, value_,
                    assessmentValueImage_, createdAt_, updatedAt_);
}

std::ostream& operator<<(std::ostream& out, const AvailableAssessmentValue& value) {
  return out << value.toString();
}

}  // namespace velk
