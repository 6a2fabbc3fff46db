/*
 * Tests for decoding an Assessment from JSON and for the record's printing, equality, hashing,
 * copying and encoding. Every test starts from the parsed fixture and changes one key at a time,
 * so a failure points at that key's handling. Decoding failures are read through failureOf as the
 * thrown exception's message, which names the JSON value's type, the expected type and the key. A
 * record written by toJson must decode back equal, and toJson must write every key in a fixed
 * order, with absent optionals as null.
 */
#include "module/src/features/assessments/domain/assessment.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

#include "module/src/features/assessments/domain/user_assessment_value.h"
#include "module/src/utils/exception.h"

namespace velk {
namespace {

// Covers each kind of key: a null optional (assessment_video), a nested option list, an updated_at
// with six fractional digits, and a key the record does not know, which decoding must ignore.
// has_user_data and answering_directions are left out so that their absent defaults show.
const char* const kAssessmentJson = R"({
  "id": 7,
  "partner_id": 3,
  "label": "Knee bend",
  "assessment_thumbnail": "https://media.test/knee.png",
  "assessment_video": null,
  "assessment_type": "Drop-down",
  "cues": ["Stand tall", "Bend slowly"],
  "description": "How far can you bend?",
  "created_at": "2023-01-02T03:04:05.006Z",
  "updated_at": "2023-01-02T03:04:05.006007Z",
  "available_assessment_values": [
    {"id": 1, "description": "Low", "assessment_id": 7, "value": "1",
     "assessment_value_image": null,
     "created_at": "2023-01-02T00:00:00Z", "updated_at": "2023-01-02T00:00:00Z"}
  ],
  "is_bilateral": true,
  "assessment_question": "How far does your {side} knee bend?",
  "unknown_key": [1, 2, 3]
})";

// Parses a fresh copy on each call, so a test can change its copy without affecting the others.
Json fixture() { return Json::parse(kAssessmentJson); }

// Returns the message of whatever fromJson throws, or "ok" when it decodes, so a case can compare
// the exact text; the decoded record is dropped.
std::string failureOf(const Json& json) {
  try {
    Assessment::fromJson(json);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "ok";
}

TEST(AssessmentTest, DecodesEveryFieldAndPrintsThemInOrder) {
  const Assessment assessment = Assessment::fromJson(fixture());
  EXPECT_EQ(assessment.id(), 7);
  EXPECT_EQ(assessment.assessmentVideo(), std::nullopt);
  EXPECT_EQ(assessment.cues().size(), 2u);
  EXPECT_TRUE(assessment.isBilateral());
  EXPECT_FALSE(assessment.hasUserData());
  EXPECT_EQ(assessment.answeringDirections(), std::nullopt);
  std::ostringstream out;
  out << assessment;
  // Dates print with a space in place of the T and at least three fractional digits: 00:00:00Z
  // prints as 00:00:00.000Z, while .006007Z keeps all six. Absent optionals print as null, and the
  // default hasUserData prints as false.
  EXPECT_EQ(out.str(),
            "Assessment(id: 7, partnerId: 3, label: Knee bend, "
            "assessmentThumbnail: https://media.test/knee.png, assessmentVideo: null, "
            "assessmentType: Drop-down, cues: [Stand tall, Bend slowly], "
            "description: How far can you bend?, createdAt: 2023-01-02 03:04:05.006Z, "
            "updatedAt: 2023-01-02 03:04:05.006007Z, availableAssessmentValues: "
            "[AvailableAssessmentValue(id: 1, description: Low, assessmentId: 7, value: 1, "
            "assessmentValueImage: null, createdAt: 2023-01-02 00:00:00.000Z, "
            "updatedAt: 2023-01-02 00:00:00.000Z)], isBilateral: true, hasUserData: false, "
            "assessmentQuestion: How far does your {side} knee bend?, answeringDirections: null)");
}

TEST(AssessmentTest, OptionalKeysMissingOrNullAreAbsent) {
  // Each optional key must decode the same whether it is erased or set to null, and toJson writes
  // it back as null rather than leaving it out.
  for (const char* key : {"assessment_thumbnail", "assessment_video", "assessment_type",
                          "assessment_question", "answering_directions"}) {
    Json missing = fixture();
    missing.erase(key);
    Json null = fixture();
    null[key] = nullptr;
    const Assessment a = Assessment::fromJson(missing);
    const Assessment b = Assessment::fromJson(null);
    EXPECT_EQ(a, b) << key;
    EXPECT_EQ(a.toJson()[key], nullptr) << key;
  }
  struct Case {
    Json value;
    bool hasUserData;
  };
  // has_user_data is optional in the JSON but not in the record: null and missing both give false,
  // and only true gives true.
  const Case cases[] = {{nullptr, false}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    Json json = fixture();
    json["has_user_data"] = c.value;
    EXPECT_EQ(Assessment::fromJson(json).hasUserData(), c.hasUserData) << c.value;
  }
  // Empty lists are valid; only a missing or null list fails (see the next test).
  Json json = fixture();
  json["cues"] = Json::array();
  json["available_assessment_values"] = Json::array();
  const Assessment empty = Assessment::fromJson(json);
  EXPECT_TRUE(empty.cues().empty());
  EXPECT_TRUE(empty.availableAssessmentValues().empty());
}

TEST(AssessmentTest, FirstFailingKeyEndsTheDecoding) {
  struct Case {
    const char* key;
    Json value;  // a discarded value erases the key
    const char* failure;
  };
  // The erase marker: the loop below checks is_discarded to erase the key instead of assigning it.
  const Json erase = Json(Json::value_t::discarded);
  // The option fails on value, a number where a string is needed, while every key before it in the
  // option is valid.
  const Json badOption = Json::parse(
      R"([{"id": 1, "description": "Low", "assessment_id": 7, "value": 1,
           "created_at": "2023-01-02", "updated_at": "2023-01-02"}])");
  const Json badImage = Json::parse(
      R"([{"id": 1, "description": "Low", "assessment_id": 7, "value": "1",
           "assessment_value_image": 5, "created_at": "2023-01-02", "updated_at": "2023-01-02"}])");
  // A missing key and a null one give the same Null message. A bad list element names its index,
  // as in cues[1], but a failure inside an option names only that option's own key, such as value,
  // with no path. 7.0 fails for id although it is a whole number, so id must be a JSON integer.
  const Case cases[] = {
      {"id", 7.0, "type 'double' is not a subtype of type 'int' of 'id'"},
      {"partner_id", erase, "type 'Null' is not a subtype of type 'int' of 'partner_id'"},
      {"label", nullptr, "type 'Null' is not a subtype of type 'String' of 'label'"},
      {"assessment_video", 3,
       "type 'int' is not a subtype of type 'String?' of 'assessment_video'"},
      {"cues", erase, "type 'Null' is not a subtype of type 'List<dynamic>' of 'cues'"},
      {"cues", nullptr, "type 'Null' is not a subtype of type 'List<dynamic>' of 'cues'"},
      {"cues", Json::parse(R"(["a", 2])"),
       "type 'int' is not a subtype of type 'String' of 'cues[1]'"},
      {"created_at", "2023-01-02T", "FormatException: Invalid date format\n2023-01-02T"},
      {"updated_at", "+999999-01-01", "FormatException: Time out of range\n+999999-01-01"},
      {"available_assessment_values", nullptr,
       "type 'Null' is not a subtype of type 'List<dynamic>' of 'available_assessment_values'"},
      {"available_assessment_values", Json::parse(R"(["x"])"),
       "type 'String' is not a subtype of type 'Map<String, dynamic>' of "
       "'available_assessment_values[0]'"},
      {"available_assessment_values", badOption,
       "type 'int' is not a subtype of type 'String' of 'value'"},
      {"available_assessment_values", badImage,
       "type 'int' is not a subtype of type 'String?' of 'assessment_value_image'"},
      {"is_bilateral", 1, "type 'int' is not a subtype of type 'bool' of 'is_bilateral'"},
      {"has_user_data", "true",
       "type 'String' is not a subtype of type 'bool?' of 'has_user_data'"},
      {"answering_directions", Json::array(),
       "type 'List<dynamic>' is not a subtype of type 'String?' of 'answering_directions'"},
  };
  for (const Case& c : cases) {
    Json json = fixture();
    if (c.value.is_discarded()) {
      json.erase(c.key);
    } else {
      json[c.key] = c.value;
    }
    EXPECT_EQ(failureOf(json), c.failure) << c.key << " = " << c.value;
  }
  // With several bad keys, the first in declared order is the one reported.
  Json json = fixture();
  json["is_bilateral"] = nullptr;
  json["label"] = 3;
  json["id"] = "7";
  EXPECT_EQ(failureOf(json), "type 'String' is not a subtype of type 'int' of 'id'");
  // A top-level value that is not an object is reported under the record's name, Assessment, in
  // place of a key.
  EXPECT_EQ(failureOf(Json::parse("[]")),
            "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>' of 'Assessment'");
}

TEST(AssessmentTest, EqualityAndHashCoverEveryField) {
  const Assessment a = Assessment::fromJson(fixture());
  const Assessment b = Assessment::fromJson(fixture());
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Assessment>{}(a), std::hash<Assessment>{}(b));

  // Each variant differs from the fixture in one way: the cues' order, the user-data flag, or a
  // created_at with no zone.
  Json swapped = fixture();
  swapped["cues"] = Json::parse(R"(["Bend slowly", "Stand tall"])");
  Json done = fixture();
  done["has_user_data"] = true;
  Json localDate = fixture();
  localDate["created_at"] = "2023-01-02T03:04:05.006";  // same instant with TZ=UTC, but local
  // TZ is set before the loop's fromJson calls, so the zoneless created_at is read as UTC wall
  // time. Its instant then matches the fixture's, as the last check confirms, yet the records
  // still differ, so equality and hash must also tell a UTC date from a local one.
  setenv("TZ", "UTC0", 1);
  tzset();
  for (const Json& json : {swapped, done, localDate}) {
    const Assessment other = Assessment::fromJson(json);
    EXPECT_NE(a, other) << json.dump();
    EXPECT_NE(a.hash(), other.hash()) << json.dump();
  }
  EXPECT_EQ(Assessment::fromJson(localDate).createdAt().microsecondsSinceEpoch(),
            a.createdAt().microsecondsSinceEpoch());
}

TEST(AssessmentTest, CopyWithReplacesOnlyTheNamedFields) {
  const Assessment original = Assessment::fromJson(fixture());

  // Setting hasUserData to the value it has gives an equal record that shares the lists.
  const Assessment same = original.copyWith({.hasUserData = false});
  EXPECT_EQ(same, original);
  EXPECT_TRUE(same.cues().sharesListWith(original.cues()));
  EXPECT_TRUE(
      same.availableAssessmentValues().sharesListWith(original.availableAssessmentValues()));

  const Assessment done = original.copyWith({.hasUserData = true});
  EXPECT_TRUE(done.hasUserData());
  // Setting the flag back gives a record equal to the original, so copyWith changed nothing else.
  EXPECT_EQ(done.copyWith({.hasUserData = false}), original);

  // An optional field named without a value becomes absent; one not named is kept.
  const Assessment cleared = original.copyWith({.assessmentThumbnail = std::nullopt});
  EXPECT_EQ(cleared.assessmentThumbnail(), std::nullopt);
  EXPECT_EQ(cleared.assessmentType(), "Drop-down");
  EXPECT_EQ(original.copyWith({}).assessmentThumbnail(), "https://media.test/knee.png");
  // Replacing cues on the copy must leave the original's two cues in place, as the last check
  // shows.
  const Assessment set =
      original.copyWith({.assessmentVideo = "https://media.test/knee.mp4", .cues = {{"One"}}});
  EXPECT_EQ(set.assessmentVideo(), "https://media.test/knee.mp4");
  EXPECT_EQ(set.cues(), ListView<std::string>({"One"}));
  EXPECT_EQ(original.cues().size(), 2u);
}

// Records of two types never compare equal, however alike their fields.
static_assert(!std::equality_comparable_with<Assessment, AvailableAssessmentValue>);
// This holds even for the two value records, whose id, assessmentId, value and date fields
// overlap.
static_assert(!std::equality_comparable_with<UserAssessmentValue, AvailableAssessmentValue>);

// The views that reading hands out cannot change the record's lists.
static_assert(!std::is_assignable_v<decltype(std::declval<Assessment>().cues()[0]), std::string>);
static_assert(
    !std::is_assignable_v<decltype(std::declval<Assessment>().availableAssessmentValues()[0]),
                          AvailableAssessmentValue>);

TEST(AssessmentTest, ToJsonWritesEveryKeyInOrderAndDecodesBackEqual) {
  const Assessment assessment = Assessment::fromJson(fixture());
  const Json json = assessment.toJson();
  std::vector<std::string> keys;
  // Collecting the keys from items() checks the written order. That order is not alphabetical
  // (partner_id comes before label), so the Json type must keep insertion order.
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "id", "partner_id", "label", "assessment_thumbnail", "assessment_video",
                      "assessment_type", "cues", "description", "created_at", "updated_at",
                      "available_assessment_values", "is_bilateral", "has_user_data",
                      "assessment_question", "answering_directions"}));
  // On write, dates use the T form and keep the fixture's precision: three digits for .006 and six
  // for .006007.
  EXPECT_EQ(json["created_at"], "2023-01-02T03:04:05.006Z");
  EXPECT_EQ(json["updated_at"], "2023-01-02T03:04:05.006007Z");
  EXPECT_EQ(json["available_assessment_values"][0]["value"], "1");
  // Dumping to text and parsing it again, rather than decoding toJson's result directly, also
  // checks that the written text is valid input.
  EXPECT_EQ(Assessment::fromJson(Json::parse(json.dump())), assessment);
}

}  // namespace
}  // namespace velk
