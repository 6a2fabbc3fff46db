/*
 * Builds the spans of a question heading for one side: when the heading has no side marker it is
 * shown whole, with the side spans appended only if showSide is set; otherwise the heading is
 * split and every part holding the marker is replaced by the side name in the given style followed
 * by " Side".
 */
#include "module/src/utils/generate_list_text.h"

#include <string>

#include "module/src/utils/string_extension.h"

namespace velk {
namespace {

// " <side>" in the side's style, then " Side" in the heading's own style.
void addSideSpans(std::vector<ui::TextSpan>& spans, std::string_view side,
                  const ui::TextStyle& style) {
  spans.push_back(ui::TextSpan{.text = " " + std::string(side), .style = style});
  spans.push_back(ui::TextSpan{.text = " Side"});
}

}  // namespace

std::vector<ui::TextSpan> generateListText(std::string_view side, bool showSide,
                                           std::string_view text, const ui::TextStyle& style) {
  std::vector<ui::TextSpan> spans;
  // A heading without any marker skips the split entirely, so showSide matters only on this path.
  if (text.find(kSideMarker) == std::string_view::npos) {
    spans.push_back(ui::TextSpan{.text = std::string(text)});
    if (showSide) addSideSpans(spans, side, style);
    return spans;
  }
  for (const std::string& part : controlledSplit(text)) {
    // Empty parts, such as one produced by a marker at the very start, are dropped so no empty
    // span is added.
    if (part.empty()) continue;
    if (part.find(kSideMarker) != std::string::npos) {
      addSideSpans(spans, side, style);
    } else {
      spans.push_back(ui::TextSpan{.text = part});
    }
  }
  return spans;
}

}  // namespace velk
