/*
 * Tests for UserAssessmentValue, a stored answer: its fields decode, print and write back in
 * order, value is its only optional key, and every other key is checked strictly for its JSON
 * type. failureOf returns the message that fromJson throws, or "ok".
 */
#include "module/src/features/assessments/domain/user_assessment_value.h"

#include <gtest/gtest.h>

#include <string>

namespace velk {
namespace {

Json storedAnswer() {
  return Json::parse(R"({"id": 11, "user_id": "user-1", "velk_user_id": 21, "partner_id": 3,
      "assessment_id": 7, "value": "2", "created_at": "2023-01-02T00:00:00Z",
      "updated_at": "2023-01-03T00:00:00Z"})");
}

std::string failureOf(const Json& json) {
  try {
    UserAssessmentValue::fromJson(json);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "ok";
}

TEST(UserAssessmentValueTest, DecodesAndPrintsItsFieldsInOrder) {
  const UserAssessmentValue answer = UserAssessmentValue::fromJson(storedAnswer());
  EXPECT_EQ(answer.toString(),
            "UserAssessmentValue(id: 11, userId: user-1, velkUserId: 21, partnerId: 3, "
            "assessmentId: 7, value: 2, createdAt: 2023-01-02 00:00:00.000Z, "
            "updatedAt: 2023-01-03 00:00:00.000Z)");
  EXPECT_EQ(UserAssessmentValue::fromJson(answer.toJson()), answer);
  EXPECT_EQ(answer.toJson().dump(),
            R"({"id":11,"user_id":"user-1","velk_user_id":21,"partner_id":3,"assessment_id":7,)"
            R"("value":"2","created_at":"2023-01-02T00:00:00.000Z",)"
            R"("updated_at":"2023-01-03T00:00:00.000Z"})");
}

TEST(UserAssessmentValueTest, ValueIsOptionalAndOtherKeysAreStrict) {
  Json noValue = storedAnswer();
  noValue.erase("value");
  const UserAssessmentValue answer = UserAssessmentValue::fromJson(noValue);
  EXPECT_EQ(answer.value(), std::nullopt);
  // An absent value differs from "2", so equality compares the optional itself.
  EXPECT_NE(answer, UserAssessmentValue::fromJson(storedAnswer()));
  EXPECT_EQ(answer.toJson()["value"], nullptr);

  // A number written as text is refused, and user_id must be text even though velk_user_id is a
  // number.
  Json stringId = storedAnswer();
  stringId["velk_user_id"] = "21";
  EXPECT_EQ(failureOf(stringId), "type 'String' is not a subtype of type 'int' of 'velk_user_id'");
  Json numericValue = storedAnswer();
  numericValue["value"] = 2;
  EXPECT_EQ(failureOf(numericValue), "type 'int' is not a subtype of type 'String?' of 'value'");
  Json numericUser = storedAnswer();
  numericUser["user_id"] = 1;
  EXPECT_EQ(failureOf(numericUser), "type 'int' is not a subtype of type 'String' of 'user_id'");
}

}  // namespace
}  // namespace velk
