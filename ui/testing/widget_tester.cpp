#include "ui/testing/widget_tester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ui/painting/layer.h"
#include "ui/painting/raster.h"
#include "ui/rendering/render_box.h"
#include "ui/testing/golden.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_view.h"

namespace ui::testing {
namespace {

// The drag that scrolls the scrollable at or below `element` by `delta` along its axis.
Offset scrollOffsetFor(Element& element, double delta) {
  const Scrollable* found = nullptr;
  std::function<void(Element&)> walk = [&](Element& e) {
    if (found != nullptr) return;
    found = dynamic_cast<const Scrollable*>(&e.widget());
    if (found == nullptr) e.visitChildren(walk);
  };
  walk(element);
  if (found != nullptr && found->axis() == Axis::horizontal) return {delta, 0};
  return {0, delta};
}

}  // namespace

WidgetTester::WidgetTester() : WidgetTester(Options{}) {}

WidgetTester::WidgetTester(Options options) {
  engine_ =
      std::make_unique<Engine>(clock_, ViewportMetrics{.logicalSize = options.size,
                                                       .devicePixelRatio = options.devicePixelRatio,
                                                       .padding = options.padding});
  engine_->setErrorHandler([this](const ErrorDetails& details) { exceptions_.push_back(details); });
}

WidgetTester::~WidgetTester() {
  for (const ErrorDetails& details : exceptions_) {
    ADD_FAILURE() << "Unexpected failure in the " << details.library << " while " << details.context
                  << ": " << details.message();
  }
  engine_.reset();
}

// ---------------------------------------------------------------------------------------------
// Frames

void WidgetTester::pumpWidget(WidgetPtr widget, Duration duration) {
  engine_->runApp(std::move(widget));
  pump(duration);
}

void WidgetTester::pump(Duration duration) {
  runner().advance(duration);
  runner().runUntilIdle();
  engine_->drawFrame(clock_.now());
  runner().runUntilIdle();
}

int WidgetTester::pumpAndSettle(Duration step, Duration timeout) {
  TimePoint end = clock_.now() + timeout;
  int frames = 0;
  do {
    if (clock_.now() >= end) {
      ADD_FAILURE() << "pumpAndSettle timed out: frames were still being scheduled";
      break;
    }
    pump(step);
    ++frames;
  } while (engine_->hasScheduledFrame());
  return frames;
}

void WidgetTester::idle() { runner().runUntilIdle(); }

// ---------------------------------------------------------------------------------------------
// Finding

std::vector<Element*> WidgetTester::elements(const Finder& finder) const {
  return finder.evaluate(engine_->rootElement());
}

void WidgetTester::failFinder(const Finder& finder, const std::string& problem) const {
  std::string message = "Finder \"" + finder.description() + "\" " + problem;
  ADD_FAILURE() << message;
  throw std::runtime_error(message);
}

Element& WidgetTester::element(const Finder& finder) const {
  auto found = elements(finder);
  if (found.size() != 1) {
    failFinder(finder, "found " + std::to_string(found.size()) + " elements, expected one");
  }
  return *found.front();
}

StateBase* WidgetTester::stateOf(Element& element) {
  auto* stateful = dynamic_cast<StatefulElement*>(&element);
  return stateful ? &stateful->state() : nullptr;
}

RenderObject* WidgetTester::renderObject(const Finder& finder) const {
  return element(finder).findRenderObject();
}

std::map<const RenderObject*, std::uint64_t> WidgetTester::layerContents(
    const Finder& finder) const {
  std::map<const RenderObject*, std::uint64_t> contents;
  for (Element* e : elements(finder)) {
    const RenderObject* object = e->findRenderObject();
    if (object == nullptr || !object->isRepaintBoundary()) continue;
    contents[object] = object->layer() ? object->layer()->contentId() : 0;
  }
  return contents;
}

RenderBox* WidgetTester::renderBoxOf(const Finder& finder) const {
  auto found = elements(finder);
  if (found.empty()) failFinder(finder, "found nothing");
  auto* box = dynamic_cast<RenderBox*>(found.front()->findRenderObject());
  if (box == nullptr || !box->hasSize()) failFinder(finder, "has no laid out render box");
  return box;
}

Rect WidgetTester::getRect(const Finder& finder) const {
  RenderBox* box = renderBoxOf(finder);
  Matrix transform = box->getTransformTo(nullptr);
  Offset a = transform.transformPoint({0, 0});
  Offset b = transform.transformPoint({box->size().width, box->size().height});
  return {std::min(a.dx, b.dx), std::min(a.dy, b.dy), std::max(a.dx, b.dx), std::max(a.dy, b.dy)};
}

// ---------------------------------------------------------------------------------------------
// Input

void WidgetTester::sendEvent(const PointerEvent& event) { engine_->dispatchPointerEvent(event); }

void WidgetTester::tap(const Finder& finder) {
  auto found = elements(finder);
  if (found.empty()) failFinder(finder, "found nothing to tap");
  tapAt(getCenter(finder.first()));
}

void WidgetTester::tapAt(Offset position) {
  int pointer = nextPointer();
  sendEvent(PointerEvent::down(pointer, position, clock_.now()));
  sendEvent(PointerEvent::up(pointer, position, clock_.now()));
  idle();
}

void WidgetTester::drag(const Finder& finder, Offset offset) {
  auto found = elements(finder);
  if (found.empty()) failFinder(finder, "found nothing to drag");
  dragFrom(getCenter(finder.first()), offset);
}

void WidgetTester::dragFrom(Offset start, Offset offset) {
  int pointer = nextPointer();
  TimePoint now = clock_.now();
  sendEvent(PointerEvent::down(pointer, start, now));
  // First a move just past the touch slop, which recognisers take to decide, then the rest in a
  // few steps.
  constexpr double kSlop = 20;
  Offset position = start;
  auto moveTo = [&](Offset next) {
    sendEvent(PointerEvent::move(pointer, next, next - position, now));
    position = next;
  };
  double distance = offset.distance();
  if (distance > kSlop) moveTo(start + offset * (kSlop / distance));
  constexpr int kSteps = 4;
  Offset from = position;
  for (int i = 1; i <= kSteps; ++i) moveTo(from + (start + offset - from) * (double(i) / kSteps));
  sendEvent(PointerEvent::up(pointer, position, now));
  idle();
}

void WidgetTester::fling(const Finder& finder, Offset offset, double speed) {
  auto found = elements(finder);
  if (found.empty()) failFinder(finder, "found nothing to fling");
  flingFrom(getCenter(finder.first()), offset, speed);
}

void WidgetTester::flingFrom(Offset start, Offset offset, double speed) {
  assert(speed > 0 && "a fling needs a speed");
  int pointer = nextPointer();
  TimePoint time = clock_.now();
  sendEvent(PointerEvent::down(pointer, start, time));
  // Moves every 16 ms, each covering the distance the speed gives in that time.
  const Duration kInterval = milliseconds(16);
  double distance = offset.distance();
  double perStep = speed * 0.016;
  int steps = std::max(2, int(std::ceil(distance / perStep)));
  Offset position = start;
  for (int i = 1; i <= steps; ++i) {
    time += kInterval;
    Offset next = start + offset * (double(i) / steps);
    sendEvent(PointerEvent::move(pointer, next, next - position, time));
    position = next;
  }
  sendEvent(PointerEvent::up(pointer, position, time));
  idle();
}

void WidgetTester::scrollUntilVisible(const Finder& finder, double delta, const Finder& scrollable,
                                      int maxScrolls) {
  for (int i = 0; i <= maxScrolls; ++i) {
    auto found = elements(finder);
    if (!found.empty()) {
      Rect area = getRect(scrollable.first());
      auto* box = dynamic_cast<RenderBox*>(found.front()->findRenderObject());
      if (box != nullptr && box->hasSize()) {
        Offset center = box->localToGlobal(box->size().center());
        if (area.contains(center)) return;
      }
    }
    if (i == maxScrolls) break;
    drag(scrollable.first(), scrollOffsetFor(*elements(scrollable.first()).front(), delta));
    pump();
  }
  failFinder(finder, "did not become visible after scrolling");
}

// ---------------------------------------------------------------------------------------------
// Looking

void WidgetTester::renderToPng(const std::string& path) {
  if (engine_->surface() == nullptr) pump();
  std::filesystem::path file = screenshotPath(path);
  if (!engine_->surface()->writePng(file.string())) ADD_FAILURE() << "Could not write " << file;
}

::testing::AssertionResult WidgetTester::matchesGolden(const std::string& name,
                                                       GoldenTolerance tolerance) {
  // A reference is the frame at rest: a layer placed on a whole pixel while it moved by a
  // fraction is put exactly by the frame that follows.
  if (engine_->surface() == nullptr || engine_->needsSettlingFrame()) pump();
  return testing::matchesGolden(*engine_->surface(), name, tolerance);
}

Rect WidgetTester::paintedBounds(const Finder& finder, const std::function<bool(Color)>& painted) {
  if (engine_->surface() == nullptr) pump();
  const Surface& surface = *engine_->surface();
  const double ratio = engine_->metrics().devicePixelRatio;
  const Rect box = getRect(finder);
  const int left = std::max(0, static_cast<int>(std::floor(box.left * ratio)));
  const int top = std::max(0, static_cast<int>(std::floor(box.top * ratio)));
  const int right = std::min(surface.width(), static_cast<int>(std::ceil(box.right * ratio)));
  const int bottom = std::min(surface.height(), static_cast<int>(std::ceil(box.bottom * ratio)));
  int minX = right, minY = bottom, maxX = left - 1, maxY = top - 1;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!painted(surface.pixel(x, y))) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX < minX) return Rect{};
  return {minX / ratio, minY / ratio, (maxX + 1) / ratio, (maxY + 1) / ratio};
}

std::function<bool(Color)> WidgetTester::differsFrom(Color background, int tolerance) {
  return [background, tolerance](Color c) {
    return std::abs(c.alpha() - background.alpha()) > tolerance ||
           std::abs(c.red() - background.red()) > tolerance ||
           std::abs(c.green() - background.green()) > tolerance ||
           std::abs(c.blue() - background.blue()) > tolerance;
  };
}

std::string WidgetTester::currentRouteName() const {
  auto navigators = elements(find::byType<Navigator>(false));
  if (navigators.empty()) return "";
  auto* navigator = dynamic_cast<NavigatorState*>(stateOf(*navigators.front()));
  Route* route = navigator ? navigator->currentRoute() : nullptr;
  return route ? route->settings().name : "";
}

// ---------------------------------------------------------------------------------------------
// Failures

std::exception_ptr WidgetTester::takeException() {
  if (exceptions_.empty()) return nullptr;
  std::exception_ptr e = exceptions_.front().exception;
  exceptions_.erase(exceptions_.begin());
  return e;
}

std::optional<std::string> WidgetTester::takeExceptionMessage() {
  if (exceptions_.empty()) return std::nullopt;
  std::string message = exceptions_.front().message();
  exceptions_.erase(exceptions_.begin());
  return message;
}

}  // namespace ui::testing
