#pragma once

#include <string_view>
#include <vector>

#include "ui/painting/text_span.h"
#include "ui/painting/text_style.h"

namespace velk {

// The spans of a question heading for the side being answered. Each "{side}" part becomes
// " <side>" in `style` followed by " Side" (a last part holding further markers does too, so the
// texts between later markers are not shown); other non-empty parts are shown as they are. A
// question without a marker is shown whole, followed by the side spans when `showSide` is set.
// Nothing is trimmed.
std::vector<ui::TextSpan> generateListText(std::string_view side, bool showSide,
                                           std::string_view text, const ui::TextStyle& style);

}  // namespace velk
