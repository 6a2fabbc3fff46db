/*
 * Adapts route callbacks to the pointer router's coordinate space and dispatches events. Routes
 * are kept per pointer id in routes_ and globally in globalRoutes_. route() serves the pointer's
 * own routes before the global ones. A pointer's list is dropped once it has no subscribers left.
 */
#include "ui/gestures/pointer_router.h"

#include <utility>

namespace ui {

namespace {

std::function<void(const PointerEvent&)> transformedRoute(PointerRouter::Route route,
                                                          const Matrix& transform) {
  // An identity transform needs no wrapper, so the route is returned as given.
  if (transform.isIdentity()) return route;
  // The matrix is captured by value, so each event is transformed with the matrix as it was at
  // registration.
  return [route = std::move(route), transform](const PointerEvent& event) {
    route(event.transformed(transform));
  };
}

}  // namespace

Subscription PointerRouter::addRoute(int pointer, Route route, const Matrix& transform) {
  auto& routes = routes_[pointer];
  // The list for a pointer is created lazily on its first route; route() erases it again once
  // empty.
  if (!routes) routes = std::make_unique<Routes>();
  return routes->add(transformedRoute(std::move(route), transform));
}

Subscription PointerRouter::addGlobalRoute(Route route, const Matrix& transform) {
  return globalRoutes_.add(transformedRoute(std::move(route), transform));
}

void PointerRouter::route(const PointerEvent& event) {
  if (auto it = routes_.find(event.pointer); it != routes_.end()) {
    it->second->notify(event);
  }
  globalRoutes_.notify(event);
  // Forget pointers nobody follows any more.
  if (auto it = routes_.find(event.pointer); it != routes_.end() && it->second->empty()) {
    routes_.erase(it);
  }
}

bool PointerRouter::hasRoutes(int pointer) const {
  auto it = routes_.find(pointer);
  // A list whose subscriptions have all gone, but which route() has not yet erased, counts as
  // having no routes.
  return it != routes_.end() && !it->second->empty();
}

}  // namespace ui
