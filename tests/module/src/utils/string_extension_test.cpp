#include "module/src/utils/string_extension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk {
namespace {

TEST(ControlledSplitTest, CutsAtTheFirstMarkerOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"Raise your {side} arm", {"Raise your ", "{side}", " arm"}},
      {"Raise your arm", {"Raise your arm"}},
      {"{side}", {"", "{side}", ""}},
      {"A{side}B{side}C", {"A", "{side}", "B{side}C"}},
      {"", {""}},
      {"Your {Side} and { side } knee", {"Your {Side} and { side } knee"}},
      {"Dein {side} Knöchel", {"Dein ", "{side}", " Knöchel"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(controlledSplit(c.text), c.parts) << c.text;
  }
}

TEST(ToUpperCaseTest, FollowsTheUnicodeMappings) {
  struct Case {
    std::string text;
    std::string upper;
  };
  const Case cases[] = {
      {"Squat 1", "SQUAT 1"},
      {"Brücke élan", "BRÜCKE ÉLAN"},
      // One letter to two.
      {"Straße", "STRASSE"},
      {"ﬁt", "FIT"},
      {"ǆ", "Ǆ"},
      {"ωμέγα", "ΩΜΈΓΑ"},
      {"добрый", "ДОБРЫЙ"},
      // Nothing to change: digits, symbols, CJK, emoji; an empty text stays empty.
      {"42 ¼ → 漢字 🙂", "42 ¼ → 漢字 🙂"},
      {"", ""},
      // A NUL byte is kept, not an end.
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      // Damaged UTF-8 becomes U+FFFD, the rest is still mapped.
      {"a\xFF"
       "b\xC3",
       "A\uFFFD"
       "B\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUpperCase(c.text), c.upper) << c.text;
  }
}

}  // namespace
}  // namespace velk
