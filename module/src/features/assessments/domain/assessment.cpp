/*
 * Builds, copies, encodes and prints the Assessment record. fromJson reads each key through a
 * JsonReader and hands the values to the Fields constructor. copyWith starts from a full copy of
 * the record and overwrites only the fields it is given. toJson, toString and hash each list all
 * fifteen fields by hand, so a new field must be added to every one of them; the defaulted
 * operator== picks it up by itself.
 */
#include "module/src/features/assessments/domain/assessment.h"

#include <ostream>
#include <utility>

#include "module/src/utils/json_writer.h"
#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {

// Strings, optionals and the two vectors are moved out of the fields; the vectors end up held as
// ListView members.
Assessment::Assessment(Fields fields)
    : id_(fields.id),
      partnerId_(fields.partnerId),
      label_(std::move(fields.label)),
      assessmentThumbnail_(std::move(fields.assessmentThumbnail)),
      assessmentVideo_(std::move(fields.assessmentVideo)),
      assessmentType_(std::move(fields.assessmentType)),
      cues_(std::move(fields.cues)),
      description_(std::move(fields.description)),
      createdAt_(fields.createdAt),
      updatedAt_(fields.updatedAt),
      availableAssessmentValues_(std::move(fields.availableAssessmentValues)),
      isBilateral_(fields.isBilateral),
      hasUserData_(fields.hasUserData),
      assessmentQuestion_(std::move(fields.assessmentQuestion)),
      answeringDirections_(std::move(fields.answeringDirections)) {}

Assessment Assessment::fromJson(const Json& json) {
  const JsonReader reader(json, "Assessment");
  // A braced initialiser runs in order, so the keys are read, and fail, in declared order.
  return Assessment(Fields{
      .id = reader.requireInt("id"),
      .partnerId = reader.requireInt("partner_id"),
      .label = reader.requireString("label"),
      .assessmentThumbnail = reader.optionalString("assessment_thumbnail"),
      .assessmentVideo = reader.optionalString("assessment_video"),
      .assessmentType = reader.optionalString("assessment_type"),
      .cues = reader.requireStringList("cues"),
      .description = reader.requireString("description"),
      .createdAt = reader.requireDate("created_at"),
      .updatedAt = reader.requireDate("updated_at"),
      .availableAssessmentValues =
          reader.requireRecordList<AvailableAssessmentValue>("available_assessment_values"),
      .isBilateral = reader.requireBool("is_bilateral"),
      .hasUserData = reader.optionalBool("has_user_data").value_or(false),
      .assessmentQuestion = reader.optionalString("assessment_question"),
      .answeringDirections = reader.optionalString("answering_directions"),
  });
}

// Plain std::optional arguments can only replace a field. OptionalArg fields are resolved by
// applyTo against the current value, so the rule for keeping or replacing those four optional
// strings lives in OptionalArg.
Assessment Assessment::copyWith(const CopyWith& args) const {
  Assessment copy = *this;
  if (args.id) copy.id_ = *args.id;
  if (args.partnerId) copy.partnerId_ = *args.partnerId;
  if (args.label) copy.label_ = *args.label;
  copy.assessmentThumbnail_ = args.assessmentThumbnail.applyTo(assessmentThumbnail_);
  copy.assessmentVideo_ = args.assessmentVideo.applyTo(assessmentVideo_);
  copy.assessmentType_ = args.assessmentType.applyTo(assessmentType_);
  // A given vector is wrapped in a fresh ListView. Without one, the copy keeps the view it got
  // from *this.
  if (args.cues) copy.cues_ = ListView<std::string>(*args.cues);
  if (args.description) copy.description_ = *args.description;
  if (args.createdAt) copy.createdAt_ = *args.createdAt;
  if (args.updatedAt) copy.updatedAt_ = *args.updatedAt;
  if (args.availableAssessmentValues) {
    copy.availableAssessmentValues_ =
        ListView<AvailableAssessmentValue>(*args.availableAssessmentValues);
  }
  if (args.isBilateral) copy.isBilateral_ = *args.isBilateral;
  if (args.hasUserData) copy.hasUserData_ = *args.hasUserData;
  copy.assessmentQuestion_ = args.assessmentQuestion.applyTo(assessmentQuestion_);
  copy.answeringDirections_ = args.answeringDirections.applyTo(answeringDirections_);
  return copy;
}

// Uses the keys that fromJson reads. Optionals, dates and lists go through jsonValue, while ints,
// bools and required strings are assigned directly.
Json Assessment::toJson() const {
  Json json = Json::object();
  json["id"] = id_;
  json["partner_id"] = partnerId_;
  json["label"] = label_;
  json["assessment_thumbnail"] = jsonValue(assessmentThumbnail_);
  json["assessment_video"] = jsonValue(assessmentVideo_);
  json["assessment_type"] = jsonValue(assessmentType_);
  json["cues"] = jsonValue(cues_);
  json["description"] = description_;
  json["created_at"] = jsonValue(createdAt_);
  json["updated_at"] = jsonValue(updatedAt_);
  json["available_assessment_values"] = jsonValue(availableAssessmentValues_);
  json["is_bilateral"] = isBilateral_;
  // Always written as a bool, although fromJson accepts the key as absent.
  json["has_user_data"] = hasUserData_;
  json["assessment_question"] = jsonValue(assessmentQuestion_);
  json["answering_directions"] = jsonValue(answeringDirections_);
  return json;
}

std::string Assessment::toString() const {
  return RecordText("Assessment")
      .field("id", id_)
      .field("partnerId", partnerId_)
      .field("label", label_)
      .field("assessmentThumbnail", assessmentThumbnail_)
      .field("assessmentVideo", assessmentVideo_)
      .field("assessmentType", assessmentType_)
      .field("cues", cues_)
      .field("description", description_)
      .field("createdAt", createdAt_)
      .field("updatedAt", updatedAt_)
      .field("availableAssessmentValues", availableAssessmentValues_)
      .field("isBilateral", isBilateral_)
      .field("hasUserData", hasUserData_)
      .field("assessmentQuestion", assessmentQuestion_)
      .field("answeringDirections", answeringDirections_)
      .str();
}

// Seeded with the type name, then every field in declared order. These are the same members the
// defaulted operator== compares, which keeps equal records hashing equal, as std::hash users need.
std::size_t Assessment::hash() const {
  return hashValues("Assessment", id_, partnerId_, label_, assessmentThumbnail_, assessmentVideo_,
                    assessmentType_, cues_, description_, createdAt_, updatedAt_,
                    availableAssessmentValues_, isBilateral_, hasUserData_, assessmentQuestion_,
                    answeringDirections_);
}

// Writes the text that toString builds.
std::ostream& operator<<(std::ostream& out, const Assessment& value) {
  return out << value.toString();
}

}  // namespace velk
