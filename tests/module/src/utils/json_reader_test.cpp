/*
 * Checks JsonReader, which reads typed fields from a parsed Json object and reports a wrong kind
 * as a message naming the kind found, the kind expected and the key. Record shows the fromJson
 * shape that the record-list readers call for each element. failureOf reduces any thrown
 * std::exception to its text, so type errors and format errors can be compared in the same way.
 */
#include "module/src/utils/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace velk {
namespace {

// This is the smallest record, with one required integer field; it gives the record-list readers
// an element type whose own failure can be observed.
struct Record {
  std::int64_t id;
  static Record fromJson(const Json& json) { return {JsonReader(json).requireInt("id")}; }
};

// The text form of the failure that `read` throws, or "ok".
template <class Read>
std::string failureOf(Read read) {
  // Catching std::exception lets both TypeError and FormatException messages be compared.
  try {
    read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "ok";
}

// 9223372036854775808 is one past INT64_MAX and is reported as a double, like any number written
// with a fraction or exponent; a missing key is reported as Null, the same as an explicit null.
TEST(JsonReaderTest, IntegersAreOnlyNumbersWrittenWithoutFractionOrExponent) {
  struct Case {
    const char* json;
    const char* failure;
  };
  const Case cases[] = {
      {R"({"id": 5})", "ok"},
      {R"({"id": -5})", "ok"},
      {R"({"id": 9223372036854775807})", "ok"},
      {R"({"id": -9223372036854775808})", "ok"},
      {R"({"id": 5.0})", "type 'double' is not a subtype of type 'int' of 'id'"},
      {R"({"id": 5e0})", "type 'double' is not a subtype of type 'int' of 'id'"},
      {R"({"id": 9223372036854775808})", "type 'double' is not a subtype of type 'int' of 'id'"},
      {R"({"id": "5"})", "type 'String' is not a subtype of type 'int' of 'id'"},
      {R"({"id": true})", "type 'bool' is not a subtype of type 'int' of 'id'"},
      {R"({"id": null})", "type 'Null' is not a subtype of type 'int' of 'id'"},
      {R"({})", "type 'Null' is not a subtype of type 'int' of 'id'"},
  };
  for (const Case& c : cases) {
    const Json json = Json::parse(c.json);
    EXPECT_EQ(failureOf([&] { JsonReader(json).requireInt("id"); }), c.failure) << c.json;
  }
  EXPECT_EQ(JsonReader(Json::parse(R"({"id": -9223372036854775808})")).requireInt("id"), INT64_MIN);
}

// Kinds are named String, int, bool, Null, List<dynamic> and Map<String, dynamic>; requireDate
// first requires a string, then parses it as a date, so a bad text surfaces as the date
// FormatException.
TEST(JsonReaderTest, RequiredKindsRejectNullAndOtherKinds) {
  const Json json = Json::parse(
      R"({"text": "a", "flag": false, "list": ["x"], "number": 1, "object": {}, "null": null})");
  const JsonReader reader(json);
  EXPECT_EQ(reader.requireString("text"), "a");
  EXPECT_FALSE(reader.requireBool("flag"));
  EXPECT_EQ(reader.requireStringList("list"), std::vector<std::string>{"x"});
  EXPECT_EQ(failureOf([&] { reader.requireString("number"); }),
            "type 'int' is not a subtype of type 'String' of 'number'");
  EXPECT_EQ(failureOf([&] { reader.requireBool("number"); }),
            "type 'int' is not a subtype of type 'bool' of 'number'");
  EXPECT_EQ(failureOf([&] { reader.requireStringList("object"); }),
            "type 'Map<String, dynamic>' is not a subtype of type 'List<dynamic>' of 'object'");
  EXPECT_EQ(failureOf([&] { reader.requireString("null"); }),
            "type 'Null' is not a subtype of type 'String' of 'null'");
  EXPECT_EQ(failureOf([&] { reader.requireDate("missing"); }),
            "type 'Null' is not a subtype of type 'String' of 'missing'");
  EXPECT_EQ(failureOf([&] { reader.requireDate("text"); }),
            "FormatException: Invalid date format\na");
}

// A missing key or a null gives nullopt, but an empty string or empty list is a present value, and
// a wrong kind still fails, with "?" added to the expected type.
TEST(JsonReaderTest, OptionalKeysMissingOrNullAreAbsentButOtherKindsFail) {
  const Json json = Json::parse(R"({"null": null, "empty": "", "number": 3, "list": []})");
  const JsonReader reader(json);
  EXPECT_EQ(reader.optionalString("missing"), std::nullopt);
  EXPECT_EQ(reader.optionalString("null"), std::nullopt);
  EXPECT_EQ(reader.optionalString("empty"), std::string());
  EXPECT_EQ(reader.optionalBool("null"), std::nullopt);
  EXPECT_EQ(reader.optionalStringList("missing"), std::nullopt);
  EXPECT_EQ(reader.optionalStringList("list"), std::vector<std::string>());
  EXPECT_EQ(failureOf([&] { reader.optionalString("number"); }),
            "type 'int' is not a subtype of type 'String?' of 'number'");
  EXPECT_EQ(failureOf([&] { reader.optionalBool("empty"); }),
            "type 'String' is not a subtype of type 'bool?' of 'empty'");
  EXPECT_EQ(failureOf([&] { reader.optionalRecordList<Record>("number"); }),
            "type 'int' is not a subtype of type 'List<dynamic>?' of 'number'");
}

// Element failures name the list key with the index, and the first bad element decides the
// message, as in [1, null], which reports l[0].
TEST(JsonReaderTest, OneBadElementFailsTheWholeList) {
  struct Case {
    const char* json;
    const char* failure;
  };
  const Case texts[] = {
      {R"({"l": ["a", "b"]})", "ok"},
      {R"({"l": ["a", null]})", "type 'Null' is not a subtype of type 'String' of 'l[1]'"},
      {R"({"l": [1, null]})", "type 'int' is not a subtype of type 'String' of 'l[0]'"},
  };
  for (const Case& c : texts) {
    const Json json = Json::parse(c.json);
    EXPECT_EQ(failureOf([&] { JsonReader(json).requireStringList("l"); }), c.failure) << c.json;
  }
  // Record elements must be objects; when an element's fromJson fails, its message keeps the inner
  // key 'id' without the list path.
  const Case records[] = {
      {R"({"l": [{"id": 1}, {"id": 2}]})", "ok"},
      {R"({"l": [{"id": 1}, "x"]})",
       "type 'String' is not a subtype of type 'Map<String, dynamic>' of 'l[1]'"},
      {R"({"l": [null]})", "type 'Null' is not a subtype of type 'Map<String, dynamic>' of 'l[0]'"},
      // The element's own failure reaches the caller unchanged.
      {R"({"l": [{"id": 1}, {"id": 2.5}]})",
       "type 'double' is not a subtype of type 'int' of 'id'"},
  };
  for (const Case& c : records) {
    const Json json = Json::parse(c.json);
    EXPECT_EQ(failureOf([&] { JsonReader(json).requireRecordList<Record>("l"); }), c.failure)
        << c.json;
  }
}

TEST(JsonReaderTest, OnlyObjectsCanBeRead) {
  // The second constructor argument names the value in the message, and the constructor itself
  // throws when the Json is not an object.
  EXPECT_EQ(failureOf([] { JsonReader(Json::parse("[]"), "Assessment"); }),
            "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>' of 'Assessment'");
}

}  // namespace
}  // namespace velk
