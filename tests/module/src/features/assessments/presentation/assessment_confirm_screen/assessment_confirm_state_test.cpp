/*
 * Tests for AssessmentConfirmState, which holds a submission result as an async value, the
 * assessment being answered, the current pick, and the picks for the left and right sides. initial
 * starts with data holding no value and no picks. copyWith keeps unnamed fields and clears any
 * pick named with nullopt. Equality and hashing must detect a change in any single field,
 * including an assessment that differs only in hasUserData.
 */
#include "module/src/features/assessments/presentation/assessment_confirm_screen/assessment_confirm_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

// Builds the assessment from fields directly; unnamed optional fields stay absent, and isBilateral
// chooses one side or two.
Assessment assessment(bool isBilateral = false) {
  return Assessment(Assessment::Fields{
      .id = 7,
      .partnerId = 3,
      .label = "Knee bend",
      .cues = {"Stand tall"},
      .description = "How far?",
      .createdAt = DateTime::utc(2023, 1, 2),
      .updatedAt = DateTime::utc(2023, 1, 2),
      .isBilateral = isBilateral,
  });
}

// Every option has id 1, so options differ only in value and description.
AvailableAssessmentValue option(const std::string& value) {
  return AvailableAssessmentValue(AvailableAssessmentValue::Fields{
      .id = 1,
      .description = "Option " + value,
      .assessmentId = 7,
      .value = value,
      .createdAt = DateTime::utc(2023, 1, 2),
      .updatedAt = DateTime::utc(2023, 1, 2),
  });
}

TEST(AssessmentConfirmStateTest, InitialTextFormShowsNoSubmissionAndNoAnswers) {
  const AssessmentConfirmState state = AssessmentConfirmState::initial(assessment());
  // The nested assessment prints through its own toString, so this text uses
  // assessment().toString() instead of spelling it out.
  EXPECT_EQ(state.toString(),
            "AssessmentConfirmState(value: AsyncData<dynamic>(value: null), "
            "assessment: " +
                assessment().toString() +
                ", currentAvailableAssessmentValue: null, "
                "leftAvailableAssessmentValue: null, "
                "rightAvailableAssessmentValue: null)");
  const AssessmentConfirmState done =
      state.copyWith({.value = AssessmentConfirmState::Value::data(SubmissionData(true))});
  // A successful submission prints its boolean where null was.
  EXPECT_NE(done.toString().find("(value: AsyncData<dynamic>(value: true), "), std::string::npos);
}

TEST(AssessmentConfirmStateTest, CopyWithKeepsUnnamedFieldsAndClearsAnswersNamedWithoutValue) {
  const AssessmentConfirmState picked =
      AssessmentConfirmState::initial(assessment(true))
          .copyWith({.currentAvailableAssessmentValue = option("2")});
  // One copyWith clears the current pick and stores it as the left answer; the right stays absent
  // and the assessment and value are kept.
  const AssessmentConfirmState left =
      picked.copyWith({.currentAvailableAssessmentValue = std::nullopt,
                       .leftAvailableAssessmentValue = picked.currentAvailableAssessmentValue()});
  EXPECT_EQ(left.currentAvailableAssessmentValue(), std::nullopt);
  EXPECT_EQ(left.leftAvailableAssessmentValue(), option("2"));
  EXPECT_EQ(left.rightAvailableAssessmentValue(), std::nullopt);
  EXPECT_EQ(left.assessment(), assessment(true));
  // data() with no argument equals the initial value, so the state began as data with nothing in
  // it.
  EXPECT_EQ(left.value(), AssessmentConfirmState::Value::data());

  const AssessmentConfirmState loading =
      left.copyWith({.value = AssessmentConfirmState::Value::loading()});
  // Switching value to loading leaves the picks as they were.
  EXPECT_TRUE(loading.value().isLoading());
  EXPECT_EQ(loading.leftAvailableAssessmentValue(), option("2"));
}

TEST(AssessmentConfirmStateTest, EqualityAndHashCoverEveryField) {
  const AssessmentConfirmState a = AssessmentConfirmState::initial(assessment())
                                       .copyWith({.leftAvailableAssessmentValue = option("1")});
  const AssessmentConfirmState b = AssessmentConfirmState::initial(assessment())
                                       .copyWith({.leftAvailableAssessmentValue = option("1")});
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<AssessmentConfirmState>{}(a), std::hash<AssessmentConfirmState>{}(b));

  // The error case needs an exception_ptr; its message plays no part in the comparison.
  const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
  // Each entry changes exactly one field of a. Loading, data(true) and error must each differ from
  // the initial empty data.
  const AssessmentConfirmState others[] = {
      a.copyWith({.leftAvailableAssessmentValue = option("2")}),
      a.copyWith({.rightAvailableAssessmentValue = option("1")}),
      a.copyWith({.currentAvailableAssessmentValue = option("1")}),
      a.copyWith({.value = AssessmentConfirmState::Value::loading()}),
      a.copyWith({.value = AssessmentConfirmState::Value::data(SubmissionData(true))}),
      a.copyWith({.value = AssessmentConfirmState::Value::error(failure)}),
      a.copyWith({.assessment = assessment().copyWith({.hasUserData = true})}),
  };
  for (const AssessmentConfirmState& other : others) {
    EXPECT_NE(a, other) << other;
    EXPECT_NE(a.hash(), other.hash()) << other;
  }
}

}  // namespace
}  // namespace velk
