/*
 * Implements the two inherited widgets: of and maybeOf register a dependency on the nearest widget
 * of the exact type, and updateShouldNotify compares the held values, so dependants rebuild only
 * when the values differ.
 */
#include "ui/widgets/media_query.h"

#include <cassert>

namespace ui {

MediaQueryData MediaQueryData::removePadding(bool left, bool top, bool right, bool bottom) const {
  MediaQueryData copy = *this;
  // For example, calling removePadding(false, true, false, false) on a padding of {10, 44, 10, 34}
  // gives {10, 0, 10, 34}; viewInsets are left as they were.
  auto strip = [&](EdgeInsets e) {
    return EdgeInsets{left ? 0 : e.left, top ? 0 : e.top, right ? 0 : e.right,
                      bottom ? 0 : e.bottom};
  };
  copy.padding = strip(padding);
  copy.viewPadding = strip(viewPadding);
  return copy;
}

MediaQuery::MediaQuery(Args args)
    : InheritedWidget(std::move(args.key), std::move(args.child)), data_(args.data) {}

const MediaQueryData& MediaQuery::of(BuildContext& context) {
  const MediaQueryData* data = maybeOf(context);
  assert(data && "MediaQuery::of with no MediaQuery above");
  return *data;
}

const MediaQueryData* MediaQuery::maybeOf(BuildContext& context) {
  const MediaQuery* widget = context.dependOnInheritedWidgetOfExactType<MediaQuery>();
  return widget ? &widget->data_ : nullptr;
}

bool MediaQuery::updateShouldNotify(const InheritedWidget& oldWidget) const {
  // Uses the defaulted equality, so a change in any field notifies dependants.
  return static_cast<const MediaQuery&>(oldWidget).data_ != data_;
}

Directionality::Directionality(Args args)
    : InheritedWidget(std::move(args.key), std::move(args.child)),
      textDirection_(args.textDirection) {}

TextDirection Directionality::of(BuildContext& context) {
  const Directionality* widget = maybeOf(context);
  // With no Directionality above, the direction is left-to-right.
  return widget ? widget->textDirection_ : TextDirection::ltr;
}

bool Directionality::updateShouldNotify(const InheritedWidget& oldWidget) const {
  return static_cast<const Directionality&>(oldWidget).textDirection_ != textDirection_;
}

}  // namespace ui
