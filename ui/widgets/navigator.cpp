/*
 * Keeps a stack of routes for a Navigator widget and shows each route's overlay entries through an
 * Overlay that the navigator builds as its only child. NavigatorState owns routes through shared
 * pointers in two lists: history_, bottom first, and leaving_, for routes popped but not yet
 * finalized. Each route in either list points back to the navigator through navigator_. Push
 * installs a route, inserts its entries into the overlay and appends it to history_; pop moves the
 * top route to leaving_ and finalizes it right away, or later when the route calls finalizeRoute.
 * Every change to the lists ends with updateNeighbours, which tells each route its new neighbours.
 */
#include "ui/widgets/navigator.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "ui/widgets/routes.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// Route

Route::Route(RouteSettings settings) : settings_(std::move(settings)) {}

Route::~Route() = default;

bool Route::isCurrent() const {
  // A route is current only while it is attached and on top of history_, so a route in leaving_ is
  // never current.
  return navigator_ != nullptr && navigator_->currentRoute() == this;
}

bool Route::isFirst() const {
  return navigator_ != nullptr && !navigator_->history().empty() &&
         navigator_->history().front().get() == this;
}

bool Route::isActive() const {
  if (navigator_ == nullptr) return false;
  const auto& history = navigator_->history();
  // Only history_ is searched, so a route is inactive from the moment pop moves it to leaving_,
  // including inside its own didPop.
  return std::any_of(history.begin(), history.end(),
                     [this](const RoutePtr& r) { return r.get() == this; });
}

// The navigator calls this before inserting the entries into its overlay, and the overlay asserts
// that each entry is not already in an overlay.
void Route::install() { overlayEntries_ = createOverlayEntries(); }

Future<void> Route::didPush() { return Future<void>::ready(); }

void Route::didAdd() {}

// By default every pop is accepted: popped() completes with result and the navigator takes the
// route out of history_.
bool Route::didPop(std::any result) {
  completePopped(std::move(result));
  return true;
}

void Route::didPopNext(Route&) {}
void Route::didChangeNext(Route*) {}
void Route::didChangePrevious(Route*) {}

void Route::dispose() {
  // Each entry takes itself out of whatever overlay holds it; an entry in no overlay is left as it
  // is.
  for (auto& entry : overlayEntries_) entry->remove();
  overlayEntries_.clear();
  // A route removed without a pop still completes, with no result.
  completePopped({});
}

// completed_ makes this run once per route. A pop completes the future with its result, and the
// later dispose, or the removal in pushReplacement, finds completed_ set and keeps that result.
void Route::completePopped(std::any result) {
  if (completed_) return;
  completed_ = true;
  popped_.setValue(std::move(result));
}

// ---------------------------------------------------------------------------------------------
// Navigator

Navigator::Navigator(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<StateBase> Navigator::createState() const {
  return std::make_unique<NavigatorState>();
}

NavigatorState* Navigator::maybeOf(BuildContext& context, bool rootNavigator) {
  NavigatorState* found = nullptr;
  // The context may itself be a navigator's element (a navigator's own build).
  if (auto* stateful = dynamic_cast<StatefulElement*>(&context)) {
    found = dynamic_cast<NavigatorState*>(&stateful->state());
    // When looking for the nearest navigator, the context's own state wins. When looking for the
    // root, the walk continues, because any outer navigator replaces found.
    if (found != nullptr && !rootNavigator) return found;
  }
  context.visitAncestors([&](const Element& e) {
    auto* stateful = dynamic_cast<const StatefulElement*>(&e);
    if (stateful == nullptr) return true;
    if (auto* navigator = dynamic_cast<NavigatorState*>(&stateful->state())) {
      // With rootNavigator false the callback returns false at the first match and the walk stops
      // there. With true it keeps going, so found ends as the outermost navigator.
      found = navigator;
      return rootNavigator;  // keep going up for the outermost
    }
    return true;
  });
  return found;
}

NavigatorState& Navigator::of(BuildContext& context, bool rootNavigator) {
  NavigatorState* state = maybeOf(context, rootNavigator);
  assert(state && "Navigator::of with no Navigator above");
  return *state;
}

Future<std::any> Navigator::push(BuildContext& context, RoutePtr route) {
  return of(context).push(std::move(route));
}
Future<std::any> Navigator::pushNamed(BuildContext& context, const std::string& name,
                                      std::any arguments) {
  return of(context).pushNamed(name, std::move(arguments));
}
void Navigator::pop(BuildContext& context, std::any result) { of(context).pop(std::move(result)); }
bool Navigator::canPop(BuildContext& context) {
  // maybeOf is used instead of of, so a context with no navigator above returns false instead of
  // asserting.
  NavigatorState* state = maybeOf(context);
  return state != nullptr && state->canPop();
}
Future<bool> Navigator::maybePop(BuildContext& context, std::any result) {
  return of(context).maybePop(std::move(result));
}
void Navigator::popUntil(BuildContext& context, const RoutePredicate& predicate) {
  of(context).popUntil(predicate);
}

RoutePredicate withName(std::string name) {
  return [name = std::move(name)](const Route& route) {
    auto* modal = dynamic_cast<const ModalRoute*>(&route);
    // A route that would handle a pop internally never matches, so popUntil does not stop at it
    // while it still handles pops itself.
    return modal != nullptr && !route.willHandlePopInternally() && route.settings().name == name;
  };
}

// ---------------------------------------------------------------------------------------------
// NavigatorState

RoutePtr NavigatorState::routeNamed(const std::string& name, std::any arguments) const {
  // onGenerateRoute is tried first, and onUnknownRoute only when it gives null. When neither gives
  // a route, a std::runtime_error naming the route is thrown.
  RouteSettings settings{name, std::move(arguments)};
  RoutePtr route;
  if (widget().args().onGenerateRoute) route = widget().args().onGenerateRoute(settings);
  if (!route && widget().args().onUnknownRoute) route = widget().args().onUnknownRoute(settings);
  if (!route) throw std::runtime_error("Could not find a generator for route \"" + name + "\"");
  return route;
}

void NavigatorState::initState() {
  RoutePtr initial = routeNamed(widget().args().initialRoute, {});
  initial->navigator_ = this;
  initial->install();
  history_.push_back(initial);
  // The initial route is added, not pushed. The overlay does not exist yet during initState, so
  // the route's entries wait in pendingEntries_ for the first build, and the route gets didAdd
  // instead of didPush.
  pendingEntries_ = initial->overlayEntries();
  initial->didAdd();
  updateNeighbours();
}

void NavigatorState::dispose() {
  // Routes go top first; their futures complete with no result.
  auto all = history_;
  // leaving_ is appended after history_, so the reverse walk disposes the routes still animating
  // out first, most recently popped first, and then the history from top to bottom.
  all.insert(all.end(), leaving_.begin(), leaving_.end());
  history_.clear();
  leaving_.clear();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    (*it)->dispose();
    (*it)->navigator_ = nullptr;
  }
  overlay_ = nullptr;
}

WidgetPtr NavigatorState::build(BuildContext&) {
  // The pending entries are handed over only once. Later builds pass an empty initialEntries list,
  // and entries added after the first build go into the overlay through insertEntries.
  std::vector<OverlayEntryPtr> entries = std::move(pendingEntries_);
  pendingEntries_.clear();
  return make<Overlay>({.initialEntries = std::move(entries)});
}

void NavigatorState::settleEntries() {
  // The overlay state is looked up lazily, on the first insertion after the navigator has built,
  // and then cached in overlay_.
  if (overlay_ == nullptr) {
    // The overlay is this navigator's only child.
    auto* element = dynamic_cast<Element*>(&context());
    element->visitChildren([this](Element& child) {
      if (auto* stateful = dynamic_cast<StatefulElement*>(&child)) {
        overlay_ = dynamic_cast<OverlayState*>(&stateful->state());
      }
    });
  }
}

void NavigatorState::insertEntries(Route& route, Route* below) {
  settleEntries();
  assert(overlay_ && "the navigator's overlay is not built yet");
  // Example: below is B with entries [b1, b2] and nothing is leaving, so the new entries go right
  // after b2. If any route is in leaving_, or below is null or has no entries, they go after the
  // overlay's current top entry.
  const OverlayEntry* above = nullptr;
  if (below != nullptr && !below->overlayEntries().empty()) {
    above = below->overlayEntries().back().get();
  }
  // Entries of routes still leaving stay on top of the new one only if they were above `below`;
  // a pushed route goes on top of everything.
  if (!leaving_.empty()) above = nullptr;
  if (above == nullptr && !overlay_->entries().empty()) above = overlay_->entries().back().get();
  overlay_->insertAll(route.overlayEntries(), above);
}

Future<std::any> NavigatorState::push(RoutePtr route) {
  assert(route && route->navigator_ == nullptr && "a route is pushed once");
  // below is read before history_ changes, so it is the route that was on top before this push.
  Route* below = currentRoute();
  route->navigator_ = this;
  route->install();
  insertEntries(*route, below);
  history_.push_back(route);
  Future<std::any> result = route->popped();
  // The Future<void> returned by didPush is discarded, so push returns without waiting for the
  // entrance to finish.
  route->didPush();
  updateNeighbours();
  return result;
}

Future<std::any> NavigatorState::pushNamed(const std::string& name, std::any arguments) {
  return push(routeNamed(name, std::move(arguments)));
}

Future<std::any> NavigatorState::pushReplacement(RoutePtr route, std::any result) {
  // The old top is captured before push, because after the push history_.back() is the new route.
  RoutePtr old = history_.empty() ? nullptr : history_.back();
  Future<std::any> future = push(std::move(route));
  if (old) {
    // The old route's future gets result first; the dispose inside removeRoute then finds it
    // already completed and keeps that value.
    old->completePopped(std::move(result));
    removeRoute(*old);
  }
  return future;
}

Future<std::any> NavigatorState::pushAndRemoveUntil(RoutePtr route,
                                                    const RoutePredicate& predicate) {
  // Example: with history [A, B, C], pushing D with a predicate true only for A removes C and then
  // B, giving [A, D]. If nothing matches, only D is left, because the size check never removes the
  // route just pushed.
  Future<std::any> future = push(route);
  while (history_.size() > 1) {
    Route& below = *history_[history_.size() - 2];
    if (predicate(below)) break;
    removeRoute(below);
  }
  return future;
}

bool NavigatorState::canPop() const {
  if (history_.empty()) return false;
  // A single route can be popped only when it handles the pop internally; with two or more routes,
  // the top one can always be popped.
  return history_.size() > 1 || history_.back()->willHandlePopInternally();
}

Future<bool> NavigatorState::maybePop(std::any result) {
  if (!canPop()) return Future<bool>::ready(false);
  pop(std::move(result));
  return Future<bool>::ready(true);
}

void NavigatorState::pop(std::any result) {
  assert(!history_.empty() && "pop with no route");
  RoutePtr top = history_.back();
  history_.pop_back();
  // The route moves to leaving_ before didPop so that a finalizeRoute call made inside didPop
  // finds it there.
  leaving_.push_back(top);
  if (!top->didPop(std::move(result))) {
    // The route handled the pop itself.
    leaving_.pop_back();
    history_.push_back(top);
    return;
  }
  if (!history_.empty()) history_.back()->didPopNext(*top);
  // With the default finishedWhenPopped the route is disposed at once. Otherwise it stays in
  // leaving_, keeping its overlay entries, until it calls finalizeRoute.
  if (top->finishedWhenPopped()) finalizeRoute(*top);
  updateNeighbours();
}

void NavigatorState::popUntil(const RoutePredicate& predicate) {
  while (!history_.empty() && !predicate(*history_.back())) pop();
}

void NavigatorState::removeRoute(Route& route) {
  auto it = std::find_if(history_.begin(), history_.end(),
                         [&route](const RoutePtr& r) { return r.get() == &route; });
  // A route that is not in history_, because it was already removed or sits only in leaving_, is
  // ignored.
  if (it == history_.end()) return;
  // keep holds a reference so the route stays alive after the erase while dispose runs and
  // navigator_ is cleared.
  RoutePtr keep = *it;
  history_.erase(it);
  keep->dispose();
  keep->navigator_ = nullptr;
  updateNeighbours();
}

void NavigatorState::finalizeRoute(Route& route) {
  auto it = std::find_if(leaving_.begin(), leaving_.end(),
                         [&route](const RoutePtr& r) { return r.get() == &route; });
  // Only routes in leaving_ are finalized, so a second call for the same route finds nothing and
  // does nothing.
  if (it == leaving_.end()) return;
  RoutePtr keep = *it;
  leaving_.erase(it);
  keep->dispose();
  keep->navigator_ = nullptr;
  updateNeighbours();
}

void NavigatorState::updateNeighbours() {
  // Routes still animating out count as the next route of the one below them.
  std::vector<Route*> present;
  for (auto& r : history_) present.push_back(r.get());
  for (auto& r : leaving_) present.push_back(r.get());
  for (std::size_t i = 0; i < present.size(); ++i) {
    // Example: with history_ [A, B] and leaving_ [C], A gets next B; B gets next C and previous A;
    // C gets next null and previous B.
    present[i]->didChangeNext(i + 1 < present.size() ? present[i + 1] : nullptr);
    present[i]->didChangePrevious(i > 0 ? present[i - 1] : nullptr);
  }
}

}  // namespace ui
