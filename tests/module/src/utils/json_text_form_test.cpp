/*
 * Checks the text forms of doubles and decoded JSON values, and the envelope error messages built
 * on them. The first test calls doubleText directly. The second decodes JSON with jsonDecode and
 * prints the result with jsonTextForm. The third puts JSON bodies into a response and reads them
 * back through RestEnvelope::errorMessage.
 */
#include "module/src/utils/json_text_form.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "module/src/services/rest_envelope.h"
#include "module/src/utils/json_decode.h"

namespace velk {
namespace {

TEST(DoubleTextTest, ShortestDigitsInPlainOrExponentialNotation) {
  struct Case {
    double value;
    const char* text;
  };
  // Shortest round-trip digits are expected. Magnitudes from 0.000001 up to 1e20 are written in
  // plain notation, and whole numbers gain ".0". A value of 1e-7 or less, or of 1e21 or more,
  // switches to exponential form, with a sign on positive exponents. NaN and the infinities are
  // written as words.
  const Case cases[] = {
      {1, "1.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {-0.0, "-0.0"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {123456789012.5, "123456789012.5"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.2345e300, "1.2345e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(doubleText(c.value), c.text) << c.text;
}

TEST(JsonTextFormTest, WritesDecodedValuesAsTheirTextForms) {
  struct Case {
    const char* json;
    const char* text;
  };
  // Integers written without a fraction or exponent stay integers and get no ".0", while "1E2"
  // decodes as a double and prints "100.0". Strings lose their quotes, and object keys are printed
  // bare.
  const Case cases[] = {
      {R"({"a": [1, "x"]})", "{a: [1, x]}"},
      {R"(["a", true, null])", "[a, true, null]"},
      {"1e-7", "1e-7"},
      {"100", "100"},
      {"1E2", "100.0"},
      {"-0.0", "-0.0"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      // Beyond the 64-bit integers: a double.
      {"18446744073709551615", "18446744073709552000.0"},
      {"-9223372036854775809", "-9223372036854776000.0"},
      {R"("plain text")", "plain text"},
      {R"({})", "{}"},
      {R"([[], {"b": {}}, [[1.5]]])", "[[], {b: {}}, [[1.5]]]"},
      {R"({"k": "v", "n": null, "f": false})", "{k: v, n: null, f: false}"},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonTextForm(jsonDecode(c.json)), c.text) << c.json;

  // Nesting far deeper than a thread's stack would take by recursion.
  Json deep = Json::array();
  for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
  std::string text = jsonTextForm(deep);
  // There are 100001 arrays (the innermost plus 100000 wrappers), and each contributes one "[" and
  // one "]".
  EXPECT_EQ(text.size(), 2 * 100001u);
  EXPECT_EQ(text.substr(0, 3), "[[[");
  // Taken apart iteratively too, so the value's own destruction does not recurse either.
  while (!deep.empty()) deep = Json(std::move(deep[0]));
}

TEST(JsonTextFormTest, EnvelopeErrorMessagesOfAnyKindReadAsTheirTextForms) {
  struct Case {
    const char* body;
    const char* message;
  };
  // Any kind of error_message is read back through its text form, and a null or missing one falls
  // back to the default passed to errorMessage.
  const Case cases[] = {
      {R"({"success": false, "error_message": "Bad key"})", "Bad key"},
      {R"({"success": false, "error_message": {"a": [1, "x"]}})", "{a: [1, x]}"},
      {R"({"success": false, "error_message": ["a", true, null]})", "[a, true, null]"},
      {R"({"success": false, "error_message": 1e-7})", "1e-7"},
      {R"({"success": false, "error_message": 42})", "42"},
      {R"({"success": false, "error_message": null})", "Error getAssessments"},
      {R"({"success": false})", "Error getAssessments"},
  };
  for (const Case& c : cases) {
    platform::HttpResponse response;
    // The status is 200 here, so every expected message comes from the body alone.
    response.statusCode = 200;
    response.body = c.body;
    EXPECT_EQ(RestEnvelope(response).errorMessage("Error getAssessments"), c.message) << c.body;
  }
}

}  // namespace
}  // namespace velk
