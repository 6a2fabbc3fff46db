#pragma once

#include <functional>
#include <map>
#include <memory>

#include "ui/foundation/callback_list.h"
#include "ui/foundation/matrix.h"
#include "ui/foundation/subscription.h"
#include "ui/gestures/pointer_event.h"

namespace ui {

// Passes each pointer's events to the routes registered for that pointer (gesture recognizers
// tracking it), and every event to the global routes. Each route sees the event through the
// transform it was registered with. Routes may be added or removed while events are routed.
class PointerRouter {
 public:
  using Route = std::function<void(const PointerEvent&)>;

  // Routes the events of `pointer` to `route` until the handle goes.
  Subscription addRoute(int pointer, Route route, const Matrix& transform = {});
  // Routes every event to `route` until the handle goes.
  Subscription addGlobalRoute(Route route, const Matrix& transform = {});

  // Calls the event's pointer routes, then the global routes.
  void route(const PointerEvent& event);

  bool hasRoutes(int pointer) const;

 private:
  using Routes = CallbackList<const PointerEvent&>;
  std::map<int, std::unique_ptr<Routes>> routes_;
  Routes globalRoutes_;
};

}  // namespace ui
