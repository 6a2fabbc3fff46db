#pragma once

#include <exception>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/async/clock.h"
#include "ui/embedder/engine.h"
#include "ui/testing/finders.h"
#include "ui/testing/golden.h"
#include "ui/widgets/framework.h"

namespace ui {
class RenderBox;
}

namespace ui::testing {

// Drives an Engine on a FakeClock the way a widget test reads: pump a widget, find things, tap
// and drag them, check what they look like. Every failure reported during build, layout, paint or
// a callback is kept; a test must take each one it expects (takeException), and the tester fails
// the test for any left when it goes.
class WidgetTester {
 public:
  struct Options {
    Size size{800, 600};
    double devicePixelRatio = 1;
    EdgeInsets padding = {};
  };

  WidgetTester();
  explicit WidgetTester(Options options);
  ~WidgetTester();
  WidgetTester(const WidgetTester&) = delete;
  WidgetTester& operator=(const WidgetTester&) = delete;

  Engine& engine() { return *engine_; }
  FakeClock& clock() { return clock_; }
  TaskRunner& runner() { return engine_->runner(); }

  // Frames ------------------------------------------------------------------------------------
  // Shows `widget` as the app and draws a frame after `duration`.
  void pumpWidget(WidgetPtr widget, Duration duration = Duration::zero());
  // Moves time by `duration` (running due timers and tasks) and draws a frame.
  void pump(Duration duration = Duration::zero());
  // Pumps frames `step` apart until none is scheduled; fails the test if that takes longer than
  // `timeout`. Returns the number of frames pumped.
  int pumpAndSettle(Duration step = milliseconds(100), Duration timeout = seconds(600));
  // Runs tasks and microtasks that are ready, without a frame.
  void idle();

  // Finding -----------------------------------------------------------------------------------
  std::vector<Element*> elements(const Finder& finder) const;
  int count(const Finder& finder) const { return int(elements(finder).size()); }
  bool any(const Finder& finder) const { return count(finder) > 0; }
  // The one element `finder` finds; fails the test (and throws) when there is not exactly one.
  Element& element(const Finder& finder) const;
  template <class T>
  const T& widget(const Finder& finder) const {
    const Widget& w = element(finder).widget();
    const T* typed = dynamic_cast<const T*>(&w);
    if (typed == nullptr) failFinder(finder, "is not a widget of the requested type");
    return *typed;
  }
  template <class S>
  S& state(const Finder& finder) const {
    S* typed = dynamic_cast<S*>(stateOf(element(finder)));
    if (typed == nullptr) failFinder(finder, "has no state of the requested type");
    return *typed;
  }
  RenderObject* renderObject(const Finder& finder) const;
  // For each repaint boundary among what `finder` finds, the content of its layer: a number that
  // changes whenever the boundary paints again (0 before its first paint).
  std::map<const RenderObject*, std::uint64_t> layerContents(const Finder& finder) const;

  // Geometry of the render box of what the finder finds, in global logical pixels.
  Rect getRect(const Finder& finder) const;
  Size getSize(const Finder& finder) const { return getRect(finder).size(); }
  Offset getTopLeft(const Finder& finder) const { return getRect(finder).topLeft(); }
  Offset getBottomRight(const Finder& finder) const { return getRect(finder).bottomRight(); }
  Offset getCenter(const Finder& finder) const { return getRect(finder).center(); }

  // Input -------------------------------------------------------------------------------------
  // A press and release at the centre of what `finder` finds (the first match).
  void tap(const Finder& finder);
  void tapAt(Offset position);
  // Presses at the centre of `finder`, moves by `offset` (first just past the touch slop, which
  // recognisers take to decide, then the rest in a few steps) and releases, all at one instant,
  // so the release carries no fling.
  void drag(const Finder& finder, Offset offset);
  void dragFrom(Offset start, Offset offset);
  // Like drag, with moves spread in time so that the release leaves at `speed` pixels per second.
  void fling(const Finder& finder, Offset offset, double speed);
  void flingFrom(Offset start, Offset offset, double speed);
  // Drags `scrollable` by `delta` (along its axis: negative scrolls down a vertical list) until
  // `finder` finds something whose centre is inside the scrollable's rectangle. Fails after
  // `maxScrolls` drags.
  void scrollUntilVisible(const Finder& finder, double delta, const Finder& scrollable,
                          int maxScrolls = 50);
  // Sends one raw event.
  void sendEvent(const PointerEvent& event);
  int nextPointer() { return nextPointer_++; }

  // Looking -----------------------------------------------------------------------------------
  // Writes the last frame's pixels as a PNG (drawing a frame first if there is none). A relative
  // path is taken from the folder VELK_SCREENSHOT_DIR names, else from "screenshots" beside the
  // test program.
  void renderToPng(const std::string& path);
  // Compares the last frame (drawing one first if there is none) with the committed reference
  // "<name>.png": EXPECT_TRUE(tester.matchesGolden("directory_screen")). See golden.h.
  ::testing::AssertionResult matchesGolden(const std::string& name, GoldenTolerance tolerance = {});
  // The bounds, in logical pixels, of the pixels of the last frame inside the box of `finder`
  // that `painted` holds for: where a picture was painted, say. Empty when there are none.
  Rect paintedBounds(const Finder& finder, const std::function<bool(Color)>& painted);
  // Whether a colour differs from `background` by more than `tolerance` in some channel.
  static std::function<bool(Color)> differsFrom(Color background, int tolerance = 24);
  // The name in the settings of the top route of the outermost navigator, or "" without one.
  std::string currentRouteName() const;

  // Failures ----------------------------------------------------------------------------------
  // The oldest failure not yet taken, or null.
  std::exception_ptr takeException();
  // Its text (what() of a std::exception), or nothing.
  std::optional<std::string> takeExceptionMessage();
  std::size_t pendingExceptionCount() const { return exceptions_.size(); }

 private:
  static StateBase* stateOf(Element& element);
  [[noreturn]] void failFinder(const Finder& finder, const std::string& problem) const;
  RenderBox* renderBoxOf(const Finder& finder) const;

  FakeClock clock_;
  std::unique_ptr<Engine> engine_;
  std::vector<ErrorDetails> exceptions_;
  int nextPointer_ = 1;
};

}  // namespace ui::testing
