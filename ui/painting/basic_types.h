#pragma once

namespace ui {

// Shared enums of painting and layout.
enum class Axis { horizontal, vertical };
// The direction in which an axis grows (down, right...).
enum class AxisDirection { up, right, down, left };
enum class VerticalDirection { up, down };
enum class TextDirection { rtl, ltr };
enum class TextBaseline { alphabetic, ideographic };
enum class TextAlign { left, right, center, justify, start, end };
// What a paragraph does with text that does not fit.
enum class TextOverflow { clip, fade, ellipsis, visible };

constexpr Axis axisDirectionToAxis(AxisDirection d) {
  return d == AxisDirection::up || d == AxisDirection::down ? Axis::vertical : Axis::horizontal;
}
constexpr Axis flipAxis(Axis a) {
  return a == Axis::horizontal ? Axis::vertical : Axis::horizontal;
}
constexpr bool axisDirectionIsReversed(AxisDirection d) {
  return d == AxisDirection::up || d == AxisDirection::left;
}
constexpr AxisDirection flipAxisDirection(AxisDirection d) {
  switch (d) {
    case AxisDirection::up:
      return AxisDirection::down;
    case AxisDirection::right:
      return AxisDirection::left;
    case AxisDirection::down:
      return AxisDirection::up;
    case AxisDirection::left:
      return AxisDirection::right;
  }
  return d;
}

}  // namespace ui
