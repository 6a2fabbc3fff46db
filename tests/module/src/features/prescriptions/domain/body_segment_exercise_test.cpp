#include "module/src/features/prescriptions/domain/body_segment_exercise.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <type_traits>

namespace velk {
namespace {

const char* const kSegmentJson = R"({
  "body_segment_id": 2,
  "status": "active",
  "label": "Hips",
  "prescribed_execises": [
    {
      "name": "Bridge",
      "exercise_video": "https://media.test/bridge.mp4",
      "exercise_image": "",
      "reason": ["Weak glutes"],
      "exercise_cues": [
        {"id": 1, "exercise_id": 9, "label": "Lift slowly",
         "created_at": "2023-01-02T00:00:00Z", "updated_at": "2023-01-02T00:00:00.000001Z"},
        {"id": 2, "exercise_id": 9, "label": "Hold",
         "created_at": "2023-01-02T00:00:00Z", "updated_at": "2023-01-02T00:00:00Z"}
      ]
    },
    {"name": "Clam"}
  ]
})";

Json fixture() { return Json::parse(kSegmentJson); }

std::string failureOf(const Json& json) {
  try {
    BodySegmentExercise::fromJson(json);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "ok";
}

TEST(BodySegmentExerciseTest, DecodesNestedRecordsAndPrintsThemInOrder) {
  const BodySegmentExercise segment = BodySegmentExercise::fromJson(fixture());
  ASSERT_EQ(segment.prescribedExecises().size(), 2u);
  const Exercise& clam = segment.prescribedExecises()[1];
  EXPECT_EQ(clam.reason(), std::nullopt);
  EXPECT_EQ(clam.exerciseCues(), std::nullopt);
  // An empty text stays a present, empty text.
  EXPECT_EQ(segment.prescribedExecises()[0].exerciseImage(), std::string());
  EXPECT_EQ(segment.toString(),
            "BodySegmentExercise(bodySegmentId: 2, status: active, label: Hips, "
            "prescribedExecises: [Exercise(name: Bridge, "
            "exerciseVideo: https://media.test/bridge.mp4, exerciseImage: , "
            "reason: [Weak glutes], exerciseCues: [ExerciseCue(id: 1, exerciseId: 9, "
            "label: Lift slowly, createdAt: 2023-01-02 00:00:00.000Z, "
            "updatedAt: 2023-01-02 00:00:00.000001Z), ExerciseCue(id: 2, exerciseId: 9, "
            "label: Hold, createdAt: 2023-01-02 00:00:00.000Z, "
            "updatedAt: 2023-01-02 00:00:00.000Z)]), Exercise(name: Clam, exerciseVideo: null, "
            "exerciseImage: null, reason: null, exerciseCues: null)])");
}

TEST(BodySegmentExerciseTest, LabelAndExercisesAtTheirEdges) {
  for (const Json& label : {Json(nullptr), Json(Json::value_t::discarded)}) {
    Json json = fixture();
    if (label.is_discarded()) {
      json.erase("label");
    } else {
      json["label"] = label;
    }
    const BodySegmentExercise segment = BodySegmentExercise::fromJson(json);
    EXPECT_EQ(segment.label(), std::nullopt);
    EXPECT_NE(segment.toString().find(", label: null, "), std::string::npos);
  }
  Json empty = fixture();
  empty["prescribed_execises"] = Json::array();
  EXPECT_TRUE(BodySegmentExercise::fromJson(empty).prescribedExecises().empty());
}

TEST(BodySegmentExerciseTest, FirstFailureInDepthFirstOrderEndsTheDecoding) {
  struct Case {
    const char* pointer;
    Json value;  // a discarded value removes the key
    const char* failure;
  };
  const Json erase = Json(Json::value_t::discarded);
  const Case cases[] = {
      {"/body_segment_id", "2",
       "type 'String' is not a subtype of type 'int' of 'body_segment_id'"},
      {"/body_segment_id", 2.0,
       "type 'double' is not a subtype of type 'int' of 'body_segment_id'"},
      {"/status", erase, "type 'Null' is not a subtype of type 'String' of 'status'"},
      {"/label", false, "type 'bool' is not a subtype of type 'String?' of 'label'"},
      {"/prescribed_execises", erase,
       "type 'Null' is not a subtype of type 'List<dynamic>' of 'prescribed_execises'"},
      {"/prescribed_execises", nullptr,
       "type 'Null' is not a subtype of type 'List<dynamic>' of 'prescribed_execises'"},
      {"/prescribed_execises/1", "Clam",
       "type 'String' is not a subtype of type 'Map<String, dynamic>' of 'prescribed_execises[1]'"},
      {"/prescribed_execises/0/reason/0", nullptr,
       "type 'Null' is not a subtype of type 'String' of 'reason[0]'"},
      {"/prescribed_execises/0/reason", "Weak glutes",
       "type 'String' is not a subtype of type 'List<dynamic>?' of 'reason'"},
      {"/prescribed_execises/0/exercise_cues/1", "Hold",
       "type 'String' is not a subtype of type 'Map<String, dynamic>' of 'exercise_cues[1]'"},
      {"/prescribed_execises/0/exercise_cues/0/id", 1.5,
       "type 'double' is not a subtype of type 'int' of 'id'"},
      {"/prescribed_execises/0/exercise_cues/1/updated_at", erase,
       "type 'Null' is not a subtype of type 'String' of 'updated_at'"},
      {"/prescribed_execises/0/exercise_cues/1/updated_at", "soon",
       "FormatException: Invalid date format\nsoon"},
      {"/prescribed_execises/1/name", 3, "type 'int' is not a subtype of type 'String' of 'name'"},
  };
  for (const Case& c : cases) {
    Json json = fixture();
    const Json::json_pointer pointer(c.pointer);
    if (c.value.is_discarded()) {
      json[pointer.parent_pointer()].erase(pointer.back());
    } else {
      json[pointer] = c.value;
    }
    EXPECT_EQ(failureOf(json), c.failure) << c.pointer;
  }
  // The first exercise's failure is reported before the second's.
  Json json = fixture();
  json["prescribed_execises"][1]["name"] = nullptr;
  json["prescribed_execises"][0]["exercise_cues"][0]["label"] = 1;
  EXPECT_EQ(failureOf(json), "type 'int' is not a subtype of type 'String' of 'label'");
}

TEST(BodySegmentExerciseTest, EqualityCoversNestedRecordsInOrder) {
  const BodySegmentExercise segment = BodySegmentExercise::fromJson(fixture());
  EXPECT_EQ(segment, BodySegmentExercise::fromJson(fixture()));
  EXPECT_EQ(std::hash<BodySegmentExercise>{}(segment),
            std::hash<BodySegmentExercise>{}(BodySegmentExercise::fromJson(fixture())));

  setenv("TZ", "UTC0", 1);
  tzset();
  Json swapped = fixture();
  std::swap(swapped["prescribed_execises"][0], swapped["prescribed_execises"][1]);
  Json cueLabel = fixture();
  cueLabel["prescribed_execises"][0]["exercise_cues"][1]["label"] = "Hold on";
  Json emptyReason = fixture();
  emptyReason["prescribed_execises"][1]["reason"] = Json::array();
  Json localDate = fixture();
  localDate["prescribed_execises"][0]["exercise_cues"][1]["created_at"] = "2023-01-02T00:00:00";
  for (const Json& json : {swapped, cueLabel, emptyReason, localDate}) {
    const BodySegmentExercise other = BodySegmentExercise::fromJson(json);
    EXPECT_NE(segment, other) << json.dump();
    EXPECT_NE(segment.hash(), other.hash()) << json.dump();
  }
}

// Views of the lists are read-only.
static_assert(!std::is_assignable_v<
              decltype(std::declval<BodySegmentExercise>().prescribedExecises()[0]), Exercise>);

TEST(BodySegmentExerciseTest, ToJsonKeepsKeyOrderAndDecodesBackEqual) {
  const BodySegmentExercise segment = BodySegmentExercise::fromJson(fixture());
  const Json json = segment.toJson();
  EXPECT_EQ(json["prescribed_execises"][1].dump(),
            R"({"name":"Clam","exercise_video":null,"exercise_image":null,"reason":null,)"
            R"("exercise_cues":null})");
  EXPECT_EQ(
      json["prescribed_execises"][0]["exercise_cues"][0].dump(),
      R"({"id":1,"exercise_id":9,"label":"Lift slowly","created_at":"2023-01-02T00:00:00.000Z",)"
      R"("updated_at":"2023-01-02T00:00:00.000001Z"})");
  std::string keys;
  for (const auto& [key, value] : json.items()) keys += key + ",";
  EXPECT_EQ(keys, "body_segment_id,status,label,prescribed_execises,");
  EXPECT_EQ(BodySegmentExercise::fromJson(Json::parse(json.dump())), segment);
}

}  // namespace
}  // namespace velk
