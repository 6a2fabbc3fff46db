/*
 * Tests for the option record AvailableAssessmentValue: decoding, printing and writing its fields
 * in order, the blank placeholder, and how copyWith handles its optional picture. The fixture's
 * updated_at carries a +02:00 offset, so both the printed and the written forms show it moved to
 * UTC.
 */
#include "module/src/features/assessments/domain/available_assessment_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velk {
namespace {

const char* const kOptionJson =
    R"({"id": 4, "description": "Full", "assessment_id": 7, "value": "3",)"
    R"( "assessment_value_image": "https://media.test/full.png",)"
    R"( "created_at": "2023-05-06T07:08:09Z", "updated_at": "2023-05-06T07:08:09.5+02:00"})";

TEST(AvailableAssessmentValueTest, DecodesPrintsAndWritesItsFieldsInOrder) {
  const AvailableAssessmentValue option =
      AvailableAssessmentValue::fromJson(Json::parse(kOptionJson));
  // 07:08:09.5+02:00 becomes 05:08:09.500Z in UTC, and fractional seconds print with three digits.
  EXPECT_EQ(option.toString(),
            "AvailableAssessmentValue(id: 4, description: Full, assessmentId: 7, value: 3, "
            "assessmentValueImage: https://media.test/full.png, "
            "createdAt: 2023-05-06 07:08:09.000Z, updatedAt: 2023-05-06 05:08:09.500Z)");
  EXPECT_EQ(option.toJson().dump(),
            R"({"id":4,"description":"Full","assessment_id":7,"value":"3",)"
            R"("assessment_value_image":"https://media.test/full.png",)"
            R"("created_at":"2023-05-06T07:08:09.000Z","updated_at":"2023-05-06T05:08:09.500Z"})");
  EXPECT_EQ(AvailableAssessmentValue::fromJson(option.toJson()), option);
}

TEST(AvailableAssessmentValueTest, BlankIsAPresentEmptyPlaceholder) {
  const DateTime before = DateTime::now();
  // blank is checked against a time taken just before it: its dates come from the clock, in local
  // time, and are not earlier than before.
  const AvailableAssessmentValue blank = AvailableAssessmentValue::blank();
  EXPECT_EQ(blank.id(), 0);
  EXPECT_EQ(blank.description(), "");
  EXPECT_EQ(blank.assessmentId(), 0);
  EXPECT_EQ(blank.value(), "");
  // The picture is an empty string, not absent, unlike a decoded option whose image is null.
  EXPECT_EQ(blank.assessmentValueImage(), std::string());
  EXPECT_FALSE(blank.createdAt().isUtc());
  EXPECT_GE(blank.createdAt().microsecondsSinceEpoch(), before.microsecondsSinceEpoch());
  EXPECT_GE(blank.updatedAt().microsecondsSinceEpoch(), blank.createdAt().microsecondsSinceEpoch());

  const AvailableAssessmentValue picked = blank.copyWith({.value = "42"});
  EXPECT_EQ(picked.value(), "42");
  // Clearing the value again gives a record equal to blank, so the copy keeps blank's exact
  // timestamps rather than reading the clock again.
  EXPECT_EQ(picked.copyWith({.value = ""}), blank);
  EXPECT_NE(picked, blank);
  EXPECT_NE(picked.hash(), blank.hash());
}

TEST(AvailableAssessmentValueTest, CopyWithTellsAbsentFromNotNamed) {
  const AvailableAssessmentValue option =
      AvailableAssessmentValue::fromJson(Json::parse(kOptionJson));
  EXPECT_EQ(option.copyWith({}).assessmentValueImage(), "https://media.test/full.png");
  // Naming the field with nullopt clears it, while leaving it unnamed keeps the picture.
  EXPECT_EQ(option.copyWith({.assessmentValueImage = std::nullopt}).assessmentValueImage(),
            std::nullopt);
  EXPECT_EQ(option.copyWith({.assessmentValueImage = "x"}).assessmentValueImage(), "x");
  EXPECT_EQ(option.copyWith({.id = 5}).id(), 5);
  // std::hash must agree with the member hash, and an unchanged copy must hash like its source.
  EXPECT_EQ(std::hash<AvailableAssessmentValue>{}(option.copyWith({})), option.hash());
}

}  // namespace
}  // namespace velk
