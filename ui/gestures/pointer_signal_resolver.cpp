#include "ui/gestures/pointer_signal_resolver.h"

#include <utility>

namespace ui {

void PointerSignalResolver::registerCallback(const PointerEvent& event, Callback callback) {
  if (callback_) return;
  event_ = event;
  callback_ = std::move(callback);
}

void PointerSignalResolver::resolve(const PointerEvent& event) {
  if (!callback_) return;
  auto callback = std::exchange(callback_, {});
  auto registered = std::exchange(event_, std::nullopt);
  // The callback sees the event as it was when it registered (in its target's coordinates).
  callback(registered ? *registered : event);
}

}  // namespace ui
