/*
 * Decodes, encodes and prints one stored answer. fromJson reads eight keys into Fields; only value
 * is optional. toJson writes them back under the same keys. toString and hash cover the same eight
 * fields, and the hash is seeded with the type name.
 */
#include "module/src/features/assessments/domain/user_assessment_value.h"

#include <ostream>
#include <utility>

#include "module/src/utils/json_writer.h"
#include "module/src/utils/record_hash.h"
#include "module/src/utils/record_text.h"

namespace velk {

UserAssessmentValue::UserAssessmentValue(Fields fields)
    : id_(fields.id),
      userId_(std::move(fields.userId)),
      velkUserId_(fields.velkUserId),
      partnerId_(fields.partnerId),
      assessmentId_(fields.assessmentId),
      value_(std::move(fields.value)),
      createdAt_(fields.createdAt),
      updatedAt_(fields.updatedAt) {}

UserAssessmentValue UserAssessmentValue::fromJson(const Json& json) {
  const JsonReader reader(json, "UserAssessmentValue");
  // A braced initialiser runs in order, so the keys are read, and fail, in declared order.
  return UserAssessmentValue(Fields{
      .id = reader.requireInt("id"),
      .userId = reader.requireString("user_id"),
      .velkUserId = reader.requireInt("velk_user_id"),
      .partnerId = reader.requireInt("partner_id"),
      .assessmentId = reader.requireInt("assessment_id"),
      .value = reader.optionalString("value"),
      .createdAt = reader.requireDate("created_at"),
      .updatedAt = reader.requireDate("updated_at"),
  });
}

Json UserAssessmentValue::toJson() const {
  Json json = Json::object();
  json["id"] = id_;
  json["user_id"] = userId_;
  json["velk_user_id"] = velkUserId_;
  json["partner_id"] = partnerId_;
  json["assessment_id"] = assessmentId_;
  // An absent value goes through jsonValue like the dates, while the required ids and user_id are
  // assigned directly.
  json["value"] = jsonValue(value_);
  json["created_at"] = jsonValue(createdAt_);
  json["updated_at"] = jsonValue(updatedAt_);
  return json;
}

std::string UserAssessmentValue::toString() const {
  return RecordText("UserAssessmentValue")
      .field("id", id_)
      .field("userId", userId_)
      .field("velkUserId", velkUserId_)
      .field("partnerId", partnerId_)
      .field("assessmentId", assessmentId_)
      .field("value", value_)
      .field("createdAt", createdAt_)
      .field("updatedAt", updatedAt_)
      .str();
}

// All eight members in declared order, the same ones the defaulted operator== compares.
std::size_t UserAssessmentValue::hash() const {
  return hashValues("UserAssessmentValue", id_, userId_, velkUserId_, partnerId_, assessmentId_,
                    value_, createdAt_, updatedAt_);
}

std::ostream& operator<<(std::ostream& out, const UserAssessmentValue& value) {
  return out << value.toString();
}

}  // namespace velk
