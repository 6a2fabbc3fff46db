/*
 * Combines two button styles field by field, with the receiver's values winning and the argument
 * filling the gaps. Per-state fields are chained so that the fallback answers each state the first
 * one leaves unresolved. Plain optional fields take whichever side is set.
 */
#include "ui/material/button_style.h"

namespace ui {
namespace {

template <class T>
MaterialStateProperty<T> either(const MaterialStateProperty<T>& a,
                                const MaterialStateProperty<T>& b) {
  // An unset side is skipped outright, so merging with an empty property returns the other one as
  // it is instead of wrapping it in a resolver.
  if (!a.isSet()) return b;
  if (!b.isSet()) return a;
  // A set property may resolve to nothing in some states; the fallback answers those.
  return MaterialStateProperty<T>::resolveWith([a, b](const MaterialStates& states) {
    std::optional<T> v = a.resolve(states);
    return v ? v : b.resolve(states);
  });
}

}  // namespace

// Alignment, duration and tap size do not vary by state, so the receiver's value is kept whenever
// it is present.
ButtonStyle ButtonStyle::merge(const ButtonStyle& f) const {
  return {
      .textStyle = either(textStyle, f.textStyle),
      .backgroundColor = either(backgroundColor, f.backgroundColor),
      .foregroundColor = either(foregroundColor, f.foregroundColor),
      .overlayColor = either(overlayColor, f.overlayColor),
      .shadowColor = either(shadowColor, f.shadowColor),
      .elevation = either(elevation, f.elevation),
      .padding = either(padding, f.padding),
      .minimumSize = either(minimumSize, f.minimumSize),
      .fixedSize = either(fixedSize, f.fixedSize),
      .maximumSize = either(maximumSize, f.maximumSize),
      .side = either(side, f.side),
      .shape = either(shape, f.shape),
      .alignment = alignment ? alignment : f.alignment,
      .animationDuration = animationDuration ? animationDuration : f.animationDuration,
      .tapTargetSize = tapTargetSize ? tapTargetSize : f.tapTargetSize,
  };
}

}  // namespace ui
