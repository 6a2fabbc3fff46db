#include "module/src/utils/generate_list_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velk {
namespace {

const ui::TextStyle kSideStyle{.fontWeight = ui::FontWeight::bold};

// A span written as its text, with "*" around it when it carries the side style.
std::vector<std::string> shown(const std::vector<ui::TextSpan>& spans) {
  std::vector<std::string> texts;
  for (const ui::TextSpan& span : spans) {
    EXPECT_TRUE(span.children.empty());
    if (span.style) {
      EXPECT_EQ(*span.style, kSideStyle);
      texts.push_back("*" + span.text + "*");
    } else {
      texts.push_back(span.text);
    }
  }
  return texts;
}

TEST(GenerateListTextTest, MarkersBecomeTheSideWordFollowedBySide) {
  struct Case {
    const char* side;
    bool showSide;
    const char* text;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      {"Left", false, "Raise your {side} arm", {"Raise your ", "* Left*", " Side", " arm"}},
      {"Left", true, "Raise your {side} arm", {"Raise your ", "* Left*", " Side", " arm"}},
      {"Left", false, "{side} knee pain", {"* Left*", " Side", " knee pain"}},
      {"Left", false, "{side}", {"* Left*", " Side"}},
      // A last part that holds further markers adds the side spans alone: B and C are not shown.
      {"Left", false, "A{side}B{side}C", {"A", "* Left*", " Side", "* Left*", " Side"}},
      {"Left", false, "Raise your arm", {"Raise your arm"}},
      {"Right", true, "Raise your arm", {"Raise your arm", "* Right*", " Side"}},
      {"Left", false, "", {""}},
      {"Left", true, "", {"", "* Left*", " Side"}},
      {"Left", false, "Your {Side} and { side } knee", {"Your {Side} and { side } knee"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(generateListText(c.side, c.showSide, c.text, kSideStyle)), c.spans) << c.text;
  }
}

}  // namespace
}  // namespace velk
