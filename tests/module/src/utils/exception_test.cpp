/*
 * Checks the text forms of the error types: Exception prefixes its message, FormatException adds
 * the source text with an optional position and caret, TypeError names the found and expected
 * kinds, and textForm renders a caught exception_ptr.
 */
#include "module/src/utils/exception.h"

#include <gtest/gtest.h>

#include <string>

namespace velk {
namespace {

TEST(ExceptionTest, TextFormIsExceptionColonMessage) {
  const Exception error("Error getAssessments");
  EXPECT_STREQ(error.what(), "Exception: Error getAssessments");
  EXPECT_EQ(error.message(), "Error getAssessments");
  // A failure wrapped once more, as the repositories do, shows the prefix twice.
  EXPECT_STREQ(Exception(error.what()).what(), "Exception: Exception: Error getAssessments");
}

TEST(FormatExceptionTest, TextForms) {
  struct Case {
    FormatException error;
    std::string text;
  };
  const std::string longSource(100, 'a');
  const Case cases[] = {
      {FormatException(""), "FormatException"},
      {FormatException("Invalid date format", "2020-1-1"),
       "FormatException: Invalid date format\n2020-1-1"},
      {FormatException("Unexpected character", "x", 0),
       "FormatException: Unexpected character (at character 1)\nx\n^\n"},
      {FormatException("Unexpected character", "{\"a\":\n  x}", 8),
       "FormatException: Unexpected character (at line 2, character 3)\n  x}\n  ^\n"},
      {FormatException("Unexpected end of input", "[1, 2", 5),
       "FormatException: Unexpected end of input (at character 6)\n[1, 2\n     ^\n"},
      {FormatException("Long", longSource),
       "FormatException: Long\n" + std::string(75, 'a') + "..."},
      // An offset beyond the source is dropped.
      {FormatException("Bad", "ab", 7), "FormatException: Bad\nab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.what(), c.text);
  }
}

// Offset 100 is centred in a cut window of 37 'a', the X and 36 'b', marked with "..." at both
// ends; the caret sits 40 columns in, made up of the 3 dots plus 37 letters.
TEST(FormatExceptionTest, LongLineIsCutAroundTheOffset) {
  const std::string source = std::string(100, 'a') + "X" + std::string(100, 'b');
  const FormatException error("Unexpected character", source, 100);
  const std::string expected = "FormatException: Unexpected character (at character 101)\n..." +
                               std::string(37, 'a') + "X" + std::string(36, 'b') + "...\n" +
                               std::string(40, ' ') + "^\n";
  EXPECT_EQ(error.what(), expected);
}

TEST(TypeErrorTest, NamesFoundAndExpectedKinds) {
  const TypeError error = TypeError::mismatch("String", "int", "id");
  EXPECT_STREQ(error.what(), "type 'String' is not a subtype of type 'int' of 'id'");
}

TEST(TextFormTest, OfCaughtFailures) {
  EXPECT_EQ(textForm(std::make_exception_ptr(Exception("x"))), "Exception: x");
  EXPECT_EQ(textForm(std::make_exception_ptr(FormatException("Invalid date format", "x"))),
            "FormatException: Invalid date format\nx");
  // A payload that is not an exception still yields a fixed text instead of throwing.
  EXPECT_EQ(textForm(std::make_exception_ptr(42)), "Unknown error");
}

}  // namespace
}  // namespace velk
