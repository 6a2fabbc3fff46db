// The sample data must decode under the module's strict record rules (integers as JSON integers,
// dates as ISO-8601 texts, exact key names) and cover the cases the screens have to show.
#include <fstream>
#include <regex>
#include <set>

#include "tests/devserver/devserver_test_support.h"

namespace devserver::testing {
namespace {

// Reads from the default data folder. Parse errors give a discarded value instead of throwing, so
// the callers' type assertions catch a broken file.
Json readData(const char* name) {
  std::ifstream in(DevServer::defaultDataDir() / name);
  return Json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Checks the keys of one record, collecting every mismatch with the record it is in.
class RecordCheck {
 public:
  // Holds a reference to record, which must outlive the check. A non-object fails here once, and
  // each later key check fails too, since every key then reads as null.
  RecordCheck(const Json& record, std::string where) : record_(record), where_(std::move(where)) {
    if (!record.is_object()) fail("is not an object");
  }

  // A missing key reads as null, so the strict checks in integer, text and flag fail for it as
  // well.
  void integer(const char* key) { expect(key, at(key).is_number_integer(), "an integer"); }
  void text(const char* key) { expect(key, at(key).is_string(), "a string"); }
  void flag(const char* key) { expect(key, at(key).is_boolean(), "true or false"); }
  // Missing, null or a string all pass.
  void optionalText(const char* key) {
    expect(key, at(key).is_null() || at(key).is_string(), "a string or null");
  }
  void optionalFlag(const char* key) {
    expect(key, at(key).is_null() || at(key).is_boolean(), "true, false or null");
  }
  // The text must be a full date and time, with an optional fraction of 1 to 6 digits and an
  // optional Z or ±hh:mm offset. A seven-digit fraction, or a space in place of T, fails.
  void date(const char* key) {
    static const std::regex iso(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,6})?(Z|[+-]\d{2}:\d{2})?$)");
    expect(key, at(key).is_string() && std::regex_match(at(key).get<std::string>(), iso),
           "an ISO-8601 date text");
  }
  // An empty array passes. With optional set, a missing or null key passes too, and every element
  // must be a string.
  void texts(const char* key, bool optional = false) {
    bool ok = (optional && at(key).is_null()) || at(key).is_array();
    if (at(key).is_array()) {
      for (const Json& element : at(key)) ok &= element.is_string();
    }
    expect(key, ok, optional ? "null or an array of strings" : "an array of strings");
  }
  // Checks the records of an array key with `each`; an optional key may be missing or null.
  template <class Each>
  void records(const char* key, Each each, bool optional = false) {
    // A missing key also reads as null here, so an optional array key may be left out.
    if (optional && at(key).is_null()) return;
    expect(key, at(key).is_array(), "an array of objects");
    // Stops after reporting a non-array, so the loop below only runs over an array.
    if (!at(key).is_array()) return;
    for (size_t i = 0; i < at(key).size(); ++i) {
      // The path grows with each level, for example
      // "assessments[3].available_assessment_values[0]".
      each(at(key)[i], where_ + "." + key + "[" + std::to_string(i) + "]");
    }
  }

 private:
  // Missing keys, and every key of a non-object, read as one static null value, so the checks
  // treat missing and null the same.
  const Json& at(const char* key) const {
    static const Json missing;
    return record_.is_object() && record_.contains(key) ? record_[key] : missing;
  }
  void expect(const char* key, bool ok, const char* what) {
    if (!ok) fail(std::string(key) + " must be " + what);
  }
  // ADD_FAILURE does not stop the test, so every mismatch in a file is reported in one run.
  void fail(const std::string& message) { ADD_FAILURE() << where_ << ": " << message; }

  const Json& record_;
  std::string where_;
};

// An option must carry integer ids, string texts, a picture that may be null and two dates.
void checkOption(const Json& option, const std::string& where) {
  RecordCheck check(option, where);
  check.integer("id");
  check.text("description");
  check.integer("assessment_id");
  check.text("value");
  check.optionalText("assessment_value_image");
  check.date("created_at");
  check.date("updated_at");
}

// The options nested in the assessment are each checked with checkOption, under a path that names
// their index.
void checkAssessment(const Json& assessment, const std::string& where) {
  RecordCheck check(assessment, where);
  check.integer("id");
  check.integer("partner_id");
  check.text("label");
  check.optionalText("assessment_thumbnail");
  check.optionalText("assessment_video");
  check.optionalText("assessment_type");
  check.texts("cues");
  check.text("description");
  check.date("created_at");
  check.date("updated_at");
  check.records("available_assessment_values", checkOption);
  check.flag("is_bilateral");
  check.optionalFlag("has_user_data");
  check.optionalText("assessment_question");
  check.optionalText("answering_directions");
}

// The value of a stored answer may be null; the ids must be integers.
void checkStoredAnswer(const Json& answer, const std::string& where) {
  RecordCheck check(answer, where);
  check.integer("id");
  check.text("user_id");
  check.integer("velk_user_id");
  check.integer("partner_id");
  check.integer("assessment_id");
  check.optionalText("value");
  check.date("created_at");
  check.date("updated_at");
}

void checkCue(const Json& cue, const std::string& where) {
  RecordCheck check(cue, where);
  check.integer("id");
  check.integer("exercise_id");
  check.text("label");
  check.date("created_at");
  check.date("updated_at");
}

// reason and exercise_cues may be missing or null; when present, they are checked as an array of
// strings and as cue records.
void checkExercise(const Json& exercise, const std::string& where) {
  RecordCheck check(exercise, where);
  check.text("name");
  check.optionalText("exercise_video");
  check.optionalText("exercise_image");
  check.texts("reason", /*optional=*/true);
  check.records("exercise_cues", checkCue, /*optional=*/true);
}

// The exercises of a segment sit under the key prescribed_execises, which is required and must be
// an array.
void checkSegment(const Json& segment, const std::string& where) {
  RecordCheck check(segment, where);
  check.integer("body_segment_id");
  check.text("status");
  check.optionalText("label");
  check.records("prescribed_execises", checkExercise);
}

// True for both a missing key and a null value.
bool absent(const Json& record, const char* key) {
  return !record.contains(key) || record[key].is_null();
}

TEST(SampleDataTest, AssessmentsFollowTheRecordRulesAndCoverEveryScreenCase) {
  Json assessments = readData("assessments.json");
  ASSERT_TRUE(assessments.is_array());
  std::set<std::string> types;
  std::set<std::int64_t> ids, optionIds;
  bool oneSided = false, bilateralWithSide = false, bilateralWithoutSide = false,
       withoutVideo = false, withoutThumbnail = false, optionWithoutPicture = false,
       withoutOptions = false, withoutDirections = false, withoutType = false;
  for (size_t i = 0; i < assessments.size(); ++i) {
    const Json& a = assessments[i];
    checkAssessment(a, "assessments[" + std::to_string(i) + "]");
    // Stops at the first record with any failure, since the lines below read values with get<>,
    // which would throw on a wrong type.
    if (::testing::Test::HasFailure()) return;
    EXPECT_TRUE(ids.insert(a["id"].get<std::int64_t>()).second) << "duplicate id " << a["id"];
    if (absent(a, "assessment_type")) {
      withoutType = true;
    } else {
      types.insert(a["assessment_type"].get<std::string>());
    }
    // An absent question counts as "", which bilateralWithoutSide excludes by asking for a
    // non-empty question.
    std::string question = absent(a, "assessment_question") ? "" : a["assessment_question"];
    bool bilateral = a["is_bilateral"];
    oneSided |= !bilateral;
    bilateralWithSide |= bilateral && question.find("{side}") != std::string::npos;
    bilateralWithoutSide |=
        bilateral && !question.empty() && question.find("{side}") == std::string::npos;
    withoutVideo |= absent(a, "assessment_video");
    withoutThumbnail |= absent(a, "assessment_thumbnail");
    withoutDirections |= absent(a, "answering_directions");
    // Marks a case when an assessment has no options.
    withoutOptions |= a["available_assessment_values"].empty();
    for (const Json& option : a["available_assessment_values"]) {
      EXPECT_EQ(option["assessment_id"], a["id"]);
      EXPECT_TRUE(optionIds.insert(option["id"].get<std::int64_t>()).second);
      optionWithoutPicture |= absent(option, "assessment_value_image");
    }
  }
  EXPECT_GE(assessments.size(), 8u);
  // The set of types must be exactly these four: a missing type, or any other type, fails.
  EXPECT_EQ(types, (std::set<std::string>{"Drop-down", "Video-Slider", "Multiple Choice",
                                          "Discrete slider"}));
  EXPECT_TRUE(oneSided);
  EXPECT_TRUE(bilateralWithSide);
  EXPECT_TRUE(bilateralWithoutSide);
  EXPECT_TRUE(withoutVideo);
  EXPECT_TRUE(withoutThumbnail);
  EXPECT_TRUE(optionWithoutPicture);
  EXPECT_TRUE(withoutOptions);
  EXPECT_TRUE(withoutDirections);
  EXPECT_TRUE(withoutType);
}

TEST(SampleDataTest, StoredAnswersFollowTheRecordRulesAndNameKnownAssessments) {
  // Ids are kept as Json values so they compare directly with the ids in the answers.
  std::set<Json> assessmentIds;
  for (const Json& a : readData("assessments.json")) assessmentIds.insert(a["id"]);
  Json answers = readData("assessment_values.json");
  ASSERT_TRUE(answers.is_array());
  std::set<Json> answeredBySample;
  for (size_t i = 0; i < answers.size(); ++i) {
    checkStoredAnswer(answers[i], "assessment_values[" + std::to_string(i) + "]");
    EXPECT_TRUE(assessmentIds.contains(answers[i]["assessment_id"]));
    if (answers[i]["user_id"] == "sample-user")
      answeredBySample.insert(answers[i]["assessment_id"]);
  }
  // Some assessments are done for the sample user, some are not.
  EXPECT_GE(answeredBySample.size(), 2u);
  // At least one assessment must be left unanswered by the sample user.
  EXPECT_LT(answeredBySample.size(), assessmentIds.size());
}

TEST(SampleDataTest, BodySegmentsFollowTheRecordRulesAndCoverEveryScreenCase) {
  Json byUser = readData("body_segment_exercises.json");
  // The file maps each user id to that user's list of segments.
  ASSERT_TRUE(byUser.is_object());
  ASSERT_TRUE(byUser.contains("sample-user"));
  for (const auto& [user, segments] : byUser.items()) {
    ASSERT_TRUE(segments.is_array()) << user;
    for (size_t i = 0; i < segments.size(); ++i) {
      checkSegment(segments[i], user + "[" + std::to_string(i) + "]");
    }
  }
  bool empty = false, unlabelled = false, withoutVideo = false, withoutImage = false,
       withoutCues = false, emptyReason = false;
  // The screen cases are only required in the sample user's data, though every user's records were
  // checked above.
  for (const Json& segment : byUser["sample-user"]) {
    empty |= segment["prescribed_execises"].empty();
    unlabelled |= absent(segment, "label");
    for (const Json& exercise : segment["prescribed_execises"]) {
      withoutVideo |= absent(exercise, "exercise_video");
      withoutImage |= absent(exercise, "exercise_image");
      withoutCues |= absent(exercise, "exercise_cues");
      // Marks a case when reason is present and is an empty array, as opposed to missing.
      emptyReason |= exercise.contains("reason") && exercise["reason"] == Json::array();
    }
  }
  // Requires at least three segments for the sample user.
  EXPECT_GE(byUser["sample-user"].size(), 3u);
  EXPECT_TRUE(empty);
  EXPECT_TRUE(unlabelled);
  EXPECT_TRUE(withoutVideo);
  EXPECT_TRUE(withoutCues);
  EXPECT_TRUE(withoutImage);
  EXPECT_TRUE(emptyReason);
}

}  // namespace
}  // namespace devserver::testing
