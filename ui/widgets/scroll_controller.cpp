/*
 * Implements the scroll physics variants, the per-scrollable position that holds the offset and
 * runs its motions, and the controller that passes jumps and animations to the positions attached
 * to it. Layout feeds the range in through applyViewportDimension and applyContentDimensions. A
 * drag calls hold, setDragging, applyUserOffset and, on release, goBallistic. Every move ends in
 * setPixels, which asks the physics how much of the move is overscroll, applies the rest, records
 * the direction and notifies listeners. At most one AnimationController drives a position at a
 * time; stopMotion tears it down and resolves any pending animateTo future, so each new motion
 * calls it first.
 */
#include "ui/widgets/scroll_controller.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/animation/physics/friction_simulation.h"
#include "ui/animation/physics/spring_simulation.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// Physics

double BouncingScrollPhysics::applyPhysicsToUserOffset(const ScrollExtent& position,
                                                       double offset) const {
  return BouncingScrollRules::applyPhysicsToUserOffset(position, offset);
}

double BouncingScrollPhysics::applyBoundaryConditions(const ScrollExtent& position,
                                                      double value) const {
  return BouncingScrollRules::applyBoundaryConditions(position, value);
}

std::unique_ptr<Simulation> BouncingScrollPhysics::createBallisticSimulation(
    const ScrollExtent& position, double velocity) const {
  // The bouncing rules take a third argument, passed here as 1.0.
  return BouncingScrollRules::createBallisticSimulation(position, velocity, 1.0);
}

double ClampingScrollPhysics::applyBoundaryConditions(const ScrollExtent& position,
                                                      double value) const {
  return ClampingScrollRules::applyBoundaryConditions(position, value);
}

std::unique_ptr<Simulation> ClampingScrollPhysics::createBallisticSimulation(
    const ScrollExtent& position, double velocity) const {
  // A position outside its range springs back to the edge it crossed instead of flinging.
  if (position.outOfRange()) {
    // The edge is whichever side was passed: with range 0..500, pixels 520 springs to 500 and
    // pixels -20 springs to 0.
    double edge = position.pixels > position.maxScrollExtent ? position.maxScrollExtent
                                                             : position.minScrollExtent;
    return std::make_unique<ScrollSpringSimulation>(
        SpringDescription::withDampingRatio(0.5, 100, 1.1), position.pixels, edge, velocity);
  }
  // Below the fling threshold (50 unless overridden) the position stays where the drag left it.
  if (std::abs(velocity) < minFlingVelocity()) return nullptr;
  // Flinging further into an edge already reached makes no motion: at pixels 500 = max, velocity
  // 300 returns null.
  if (velocity > 0 && position.pixels >= position.maxScrollExtent) return nullptr;
  if (velocity < 0 && position.pixels <= position.minScrollExtent) return nullptr;
  // Coasts to a stop; the boundary conditions stop it at an edge.
  return std::make_unique<FrictionSimulation>(0.135, position.pixels, velocity);
}

// ---------------------------------------------------------------------------------------------
// ScrollPosition

ScrollPosition::ScrollPosition(ScrollPhysicsPtr physics, TickerProvider* vsync,
                               double initialPixels)
    : physics_(std::move(physics)), vsync_(vsync), pixels_(initialPixels) {
  // Every method dereferences physics_, so a null one is rejected up front.
  assert(physics_ && "a scroll position needs physics");
}

// Stopping here drops the controller listener that captures this and resolves any pending
// animateTo future.
ScrollPosition::~ScrollPosition() { stopMotion(); }

ScrollExtent ScrollPosition::extent() const {
  return {pixels_, minScrollExtent_, maxScrollExtent_, viewportDimension_};
}

bool ScrollPosition::applyViewportDimension(double viewportDimension) {
  viewportDimension_ = viewportDimension;
  return true;
}

bool ScrollPosition::applyContentDimensions(double minScrollExtent, double maxScrollExtent) {
  // The first call always counts as a change, so the first layout gets a boundary check.
  bool changed = minScrollExtent != minScrollExtent_ || maxScrollExtent != maxScrollExtent_ ||
                 !hasContentDimensions_;
  minScrollExtent_ = minScrollExtent;
  // A max below min collapses the range to min.
  maxScrollExtent_ = std::max(minScrollExtent, maxScrollExtent);
  hasContentDimensions_ = true;
  // While a drag or an animation owns the position, it is left alone; the correction waits for a
  // later layout.
  if (changed && !dragging_ && !isScrolling()) {
    // A position the new range leaves outside settles back into it: at once with clamping
    // physics, by a spring with bouncing ones.
    double overscroll = physics_->applyBoundaryConditions(extent(), pixels_);
    if (overscroll != 0) {
      pixels_ -= overscroll;
      // The offset is corrected without notifying, and false tells the layout its offset changed.
      // Example: max shrinks from 800 to 300 at pixels 500 under clamping physics; overscroll is
      // 200 and pixels becomes 300.
      return false;
    }
    // Zero velocity lets the physics choose only a return motion, with no fling.
    if (outOfRange()) goBallistic(0);
  }
  return true;
}

double ScrollPosition::setPixels(double value) {
  // Same value: nothing moves, nothing is notified, and no overscroll is reported.
  if (value == pixels_) return 0;
  double overscroll = physics_->applyBoundaryConditions(extent(), value);
  // Example: range 0..500, pixels 480, value 530 under clamping physics gives overscroll 30, so
  // pixels becomes 500 and 30 is returned.
  double newPixels = value - overscroll;
  if (newPixels != pixels_) {
    // Growing pixels is recorded as reverse and shrinking pixels as forward.
    direction_ = newPixels > pixels_ ? ScrollDirection::reverse : ScrollDirection::forward;
    pixels_ = newPixels;
    notifyListeners();
  }
  return overscroll;
}

void ScrollPosition::jumpTo(double value) {
  stopMotion();
  setPixels(value);
  // Listeners notified inside setPixels see the jump's direction, which is reset to idle
  // afterwards.
  direction_ = ScrollDirection::idle;
}

void ScrollPosition::stopMotion() {
  // The subscription is dropped before the controller is disposed, so a disposing controller
  // cannot drive setPixels.
  controllerSubscription_ = {};
  if (controller_) {
    controller_->dispose();
    controller_.reset();
  }
  if (animateDone_) {
    // Any stop resolves the future, whether the animation arrived or was interrupted.
    animateDone_->setValue();
    animateDone_.reset();
  }
}

void ScrollPosition::hold() { stopMotion(); }

void ScrollPosition::setDragging(bool dragging) {
  dragging_ = dragging;
  if (!dragging) direction_ = ScrollDirection::idle;
}

void ScrollPosition::applyUserOffset(double delta) {
  if (delta == 0) return;
  // Deltas are positive towards the start, so pixels fall. With physics that pass the offset
  // through, a delta of 10 at pixels 100 moves to 90.
  setPixels(pixels_ - physics_->applyPhysicsToUserOffset(extent(), delta));
}

void ScrollPosition::goBallistic(double velocity) {
  stopMotion();
  runSimulation(physics_->createBallisticSimulation(extent(), velocity));
}

void ScrollPosition::runSimulation(std::unique_ptr<Simulation> simulation) {
  // With no simulation or no ticker the position stays put.
  if (!simulation || vsync_ == nullptr) return;
  // The unbounded controller starts at the current pixels, so its value can be used as pixels
  // directly.
  controller_ = AnimationController::unbounded(*vsync_, pixels_);
  controllerSubscription_ = controller_->addListener([this] {
    if (controller_) setPixels(controller_->value());
  });
  controller_->animateWith(std::move(simulation));
}

Future<void> ScrollPosition::animateTo(double to, Duration duration, CurvePtr curve) {
  stopMotion();
  // Without a ticker or with a non-positive duration, the move happens at once and the returned
  // future is already complete.
  if (vsync_ == nullptr || duration <= Duration::zero()) {
    jumpTo(to);
    return Future<void>::ready();
  }
  controller_ = AnimationController::unbounded(*vsync_, pixels_);
  controllerSubscription_ = controller_->addListener([this] {
    if (controller_) setPixels(controller_->value());
  });
  // The promise exists before the animation starts, so a stopMotion in between still resolves it.
  animateDone_.emplace();
  Future<void> done = animateDone_->future();
  std::weak_ptr<AnimationController> weak = controller_;
  // alive_ expires when the position is destroyed, which keeps the callback from touching a freed
  // this.
  std::weak_ptr<bool> alive = alive_;
  controller_->animateTo(to, duration, std::move(curve))
      .onComplete([this, weak, alive](const Future<void>&) {
        // Arrived: end the motion (a stopped one already resolved the future).
        if (alive.expired()) return;
        // Only the controller that is still current ends the motion; a finished, replaced
        // controller leaves the newer motion running.
        if (auto c = weak.lock(); c && c == controller_) stopMotion();
      });
  return done;
}

// ---------------------------------------------------------------------------------------------
// ScrollController

ScrollController::~ScrollController() { subscriptions_.clear(); }

ScrollPosition& ScrollController::position() const {
  // Asserts exactly one attached position.
  assert(positions_.size() == 1 && "ScrollController::position needs exactly one client");
  return *positions_.front();
}

void ScrollController::jumpTo(double value) {
  // With no clients this does nothing.
  for (ScrollPosition* p : positions_) p->jumpTo(value);
}

Future<void> ScrollController::animateTo(double to, Duration duration, CurvePtr curve) {
  assert(hasClients() && "animateTo on a controller without clients");
  Future<void> last;
  // Every position animates, but only the last position's future is returned.
  for (ScrollPosition* p : positions_) last = p->animateTo(to, duration, curve);
  return last;
}

void ScrollController::attach(ScrollPosition& position) {
  positions_.push_back(&position);
  // Each subscription is stored with its position, so detach can drop the matching one.
  subscriptions_.emplace_back(&position, position.addListener([this] { notifyListeners(); }));
}

void ScrollController::detach(ScrollPosition& position) {
  std::erase(positions_, &position);
  // Removes every entry for that position, including both entries if it was attached twice.
  std::erase_if(subscriptions_, [&position](const auto& s) { return s.first == &position; });
}

}  // namespace ui
