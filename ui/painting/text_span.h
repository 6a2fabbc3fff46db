#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/painting/text_style.h"

namespace ui {

// A tree of styled text: this span's `text` comes first, then its children in order; each
// child's style is merged onto its parent's.
struct TextSpan {
  std::string text;
  std::optional<TextStyle> style;
  std::vector<TextSpan> children;

  // All the text of the tree, in order.
  std::string toPlainText() const;
  // Calls `visitor(text, resolvedStyle)` for each non-empty piece of text in order, with the
  // styles of its ancestors merged onto `base`.
  template <class Visitor>
  void visitRuns(const TextStyle& base, Visitor&& visitor) const {
    TextStyle resolved = base.merge(style);
    if (!text.empty()) visitor(text, resolved);
    for (const TextSpan& child : children) child.visitRuns(resolved, visitor);
  }

  bool operator==(const TextSpan&) const = default;
};

}  // namespace ui
