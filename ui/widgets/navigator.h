#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/async/future.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/overlay.h"

namespace ui {

class NavigatorState;
class Route;
using RoutePtr = std::shared_ptr<Route>;

// What a route is called and what it was given.
struct RouteSettings {
  std::string name = {};
  std::any arguments = {};
};

// One screen or popup managed by a Navigator. Held by shared_ptr; the navigator keeps it while it
// is in the history or animating out.
class Route : public std::enable_shared_from_this<Route> {
 public:
  explicit Route(RouteSettings settings = {});
  virtual ~Route();
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  const RouteSettings& settings() const { return settings_; }
  NavigatorState* navigator() const { return navigator_; }
  // The entries this route shows in the navigator's overlay (made by install).
  const std::vector<OverlayEntryPtr>& overlayEntries() const { return overlayEntries_; }

  // Completes with the result the route was popped with (an empty std::any for none).
  Future<std::any> popped() const { return popped_.future(); }

  // True when this is the top route of its navigator.
  bool isCurrent() const;
  // True when this is the bottom route of its navigator.
  bool isFirst() const;
  // True while the route is in its navigator's history.
  bool isActive() const;
  // True when a pop would be handled inside the route (not removing it).
  virtual bool willHandlePopInternally() const { return false; }

  // Lifecycle, called by the navigator ----------------------------------------------------------
  // Makes the overlay entries; called once when the route is added.
  virtual void install();
  // The route was pushed; the future completes when its entrance is done.
  virtual Future<void> didPush();
  // The route was added without animation (initial routes).
  virtual void didAdd();
  // Asked to pop with `result`; returns false to refuse. On true the route completes its popped
  // future and (if it animates) calls navigator()->finalizeRoute when done.
  virtual bool didPop(std::any result);
  // The route above this one was popped.
  virtual void didPopNext(Route& nextRoute);
  // The route above this one changed (null: this is now the top).
  virtual void didChangeNext(Route* nextRoute);
  virtual void didChangePrevious(Route* previousRoute);
  // Releases what install made; the route is gone from the navigator.
  virtual void dispose();
  // Whether popping it removes it only once its exit animation ends.
  virtual bool finishedWhenPopped() const { return true; }

 protected:
  virtual std::vector<OverlayEntryPtr> createOverlayEntries() = 0;
  void completePopped(std::any result);

 private:
  friend class NavigatorState;
  RouteSettings settings_;
  NavigatorState* navigator_ = nullptr;
  std::vector<OverlayEntryPtr> overlayEntries_;
  Promise<std::any> popped_;
  bool completed_ = false;
};

// Makes the route for a name (and arguments); null for an unknown name.
using RouteFactory = std::function<RoutePtr(const RouteSettings&)>;
using RoutePredicate = std::function<bool(const Route&)>;

// A stack of routes shown through an Overlay: push to show a screen on top, pop to go back.
class Navigator : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string initialRoute = "/";
    RouteFactory onGenerateRoute = {};
    // Called when onGenerateRoute gives nothing for a name.
    RouteFactory onUnknownRoute = {};
  };
  explicit Navigator(Args args);
  std::unique_ptr<StateBase> createState() const override;
  const Args& args() const { return args_; }

  // The nearest navigator above `context`; with rootNavigator, the outermost. Asserted to exist.
  static NavigatorState& of(BuildContext& context, bool rootNavigator = false);
  static NavigatorState* maybeOf(BuildContext& context, bool rootNavigator = false);

  // Shorthands for Navigator::of(context).…
  static Future<std::any> push(BuildContext& context, RoutePtr route);
  static Future<std::any> pushNamed(BuildContext& context, const std::string& name,
                                    std::any arguments = {});
  static void pop(BuildContext& context, std::any result = {});
  static bool canPop(BuildContext& context);
  static Future<bool> maybePop(BuildContext& context, std::any result = {});
  static void popUntil(BuildContext& context, const RoutePredicate& predicate);

 private:
  Args args_;
};

class NavigatorState : public State<Navigator> {
 public:
  // Pushes `route` on top; the future completes with the result it is popped with.
  Future<std::any> push(RoutePtr route);
  Future<std::any> pushNamed(const std::string& name, std::any arguments = {});
  // Pushes `route` and removes the current top (completing it with `result`) once the new one is
  // in.
  Future<std::any> pushReplacement(RoutePtr route, std::any result = {});
  // Pushes `route`, then removes the routes below it until `predicate` holds for one.
  Future<std::any> pushAndRemoveUntil(RoutePtr route, const RoutePredicate& predicate);
  // Pops the top route with `result`.
  void pop(std::any result = {});
  // Pops the top route when there is one below it (or it handles the pop itself).
  Future<bool> maybePop(std::any result = {});
  bool canPop() const;
  // Pops routes until `predicate` holds for the top one (or nothing is left).
  void popUntil(const RoutePredicate& predicate);
  // Removes `route` from anywhere in the history without animation.
  void removeRoute(Route& route);

  // The routes in the history, bottom first.
  const std::vector<RoutePtr>& history() const { return history_; }
  Route* currentRoute() const { return history_.empty() ? nullptr : history_.back().get(); }
  // Routes call this when their exit animation has ended.
  void finalizeRoute(Route& route);
  // True while a route is animating in or out.
  bool userGestureInProgress() const { return false; }

  void initState() override;
  void dispose() override;
  WidgetPtr build(BuildContext& context) override;

  // The overlay showing the routes (null before the first build).
  OverlayState* overlay() const { return overlay_; }

 private:
  friend class Route;
  RoutePtr routeNamed(const std::string& name, std::any arguments) const;
  void updateNeighbours();
  void insertEntries(Route& route, Route* below);
  void settleEntries();

  std::vector<RoutePtr> history_;
  std::vector<RoutePtr> leaving_;  // popped, animating out
  OverlayState* overlay_ = nullptr;
  std::vector<OverlayEntryPtr> pendingEntries_;  // entries to give the overlay once it exists
};

// Matches the route named `name` that is a modal route (the predicate of popUntil).
RoutePredicate withName(std::string name);

}  // namespace ui
