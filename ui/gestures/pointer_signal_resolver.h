#pragma once

#include <functional>
#include <optional>

#include "ui/gestures/pointer_event.h"

namespace ui {

// Lets exactly one of the targets hit by a pointer signal (a scroll wheel event) act on it: the
// first to register during the event's dispatch wins, and is called once dispatch ends.
class PointerSignalResolver {
 public:
  using Callback = std::function<void(const PointerEvent&)>;

  // Offers to handle `event`; ignored if another target registered first.
  void registerCallback(const PointerEvent& event, Callback callback);
  // Called by the binding after dispatching `event`: runs the winning callback, if any.
  void resolve(const PointerEvent& event);

 private:
  std::optional<PointerEvent> event_;
  Callback callback_;
};

}  // namespace ui
