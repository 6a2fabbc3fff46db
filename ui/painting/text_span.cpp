/*
 * Flattens a span tree into one string: each span's own text comes before its children's.
 */
#include "ui/painting/text_span.h"

namespace ui {

std::string TextSpan::toPlainText() const {
  std::string out = text;
  for (const TextSpan& child : children) out += child.toPlainText();
  return out;
}

}  // namespace ui
