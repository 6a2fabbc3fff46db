/*
 * Implements style layering. copyWith overlays the fields a change sets onto a copy, merge builds
 * on it unless the incoming style has inherit false, and apply rescales the font size.
 */
#include "ui/painting/text_style.h"

namespace ui {

namespace {

// An unset change leaves the field alone. A set one replaces it whole, so a set shadows list
// replaces the old list instead of adding to it.
template <class T>
void overlay(std::optional<T>& field, const std::optional<T>& change) {
  if (change) field = change;
}

}  // namespace

TextStyle TextStyle::copyWith(const TextStyle& c) const {
  TextStyle s = *this;
  overlay(s.color, c.color);
  overlay(s.backgroundColor, c.backgroundColor);
  overlay(s.fontSize, c.fontSize);
  overlay(s.fontWeight, c.fontWeight);
  overlay(s.fontStyle, c.fontStyle);
  overlay(s.letterSpacing, c.letterSpacing);
  overlay(s.wordSpacing, c.wordSpacing);
  overlay(s.height, c.height);
  overlay(s.fontFamily, c.fontFamily);
  // The fallback list has no unset state, so an empty list counts as no change and can never clear
  // an existing list.
  if (!c.fontFamilyFallback.empty()) s.fontFamilyFallback = c.fontFamilyFallback;
  overlay(s.decoration, c.decoration);
  overlay(s.decorationColor, c.decorationColor);
  overlay(s.decorationThickness, c.decorationThickness);
  overlay(s.shadows, c.shadows);
  return s;
}

TextStyle TextStyle::merge(const std::optional<TextStyle>& other) const {
  if (!other) return *this;
  if (!other->inherit) return *other;
  TextStyle merged = copyWith(*other);
  // The result keeps this style's inherit flag, not the child's.
  merged.inherit = inherit;
  return merged;
}

TextStyle TextStyle::apply(double fontSizeFactor) const {
  TextStyle s = *this;
  // Defaults are filled in before scaling: with no font size set and a factor of 1.5, the size
  // becomes 14 · 1.5 = 21.
  s.fontSize = effectiveFontSize() * fontSizeFactor;
  return s;
}

std::ostream& operator<<(std::ostream& os, const TextStyle& s) {
  os << "TextStyle(";
  if (!s.inherit) os << "inherit: false, ";
  if (s.color) os << "color: " << *s.color << ", ";
  if (s.fontSize) os << "size: " << *s.fontSize << ", ";
  if (s.fontWeight) os << "weight: " << int(*s.fontWeight) << ", ";
  if (s.fontStyle)
    os << "style: " << (*s.fontStyle == FontStyle::italic ? "italic" : "normal") << ", ";
  if (s.fontFamily) os << "family: " << *s.fontFamily << ", ";
  if (s.height) os << "height: " << *s.height << ", ";
  if (s.letterSpacing) os << "letterSpacing: " << *s.letterSpacing << ", ";
  if (s.shadows) os << "shadows: " << s.shadows->size() << ", ";
  return os << ")";
}

}  // namespace ui
