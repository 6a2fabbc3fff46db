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

}  // namespace
}  // namespace velk
