#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/animation/physics/scroll_physics.h"
#include "ui/animation/physics/simulation.h"
#include "ui/async/future.h"
#include "ui/foundation/change_notifier.h"
#include "ui/painting/basic_types.h"
#include "ui/rendering/viewport.h"

namespace ui {

class TickerProvider;

// How a scroll position answers drags and releases and where it may go.
class ScrollPhysics {
 public:
  virtual ~ScrollPhysics() = default;
  // The part of a drag of `offset` (along the axis, positive towards the start) that moves the
  // position.
  virtual double applyPhysicsToUserOffset(const ScrollExtent& position, double offset) const {
    (void)position;
    return offset;
  }
  // How much of a move to `value` must not happen (beyond an edge the position may not pass).
  virtual double applyBoundaryConditions(const ScrollExtent& position, double value) const = 0;
  // The motion after a release at `velocity` (pixels per second, positive towards the end), or
  // null to stay.
  virtual std::unique_ptr<Simulation> createBallisticSimulation(const ScrollExtent& position,
                                                                double velocity) const = 0;
  // Whether the user may scroll at all.
  virtual bool shouldAcceptUserOffset(const ScrollExtent& position) const {
    return position.maxScrollExtent > position.minScrollExtent;
  }
  virtual double minFlingVelocity() const { return 50; }
};
using ScrollPhysicsPtr = std::shared_ptr<const ScrollPhysics>;

// The iOS feel: pulls past the edges against friction and springs back (the module's default).
class BouncingScrollPhysics : public ScrollPhysics {
 public:
  static ScrollPhysicsPtr make() { return std::make_shared<BouncingScrollPhysics>(); }
  double applyPhysicsToUserOffset(const ScrollExtent& position, double offset) const override;
  double applyBoundaryConditions(const ScrollExtent& position, double value) const override;
  std::unique_ptr<Simulation> createBallisticSimulation(const ScrollExtent& position,
                                                        double velocity) const override;
  bool shouldAcceptUserOffset(const ScrollExtent&) const override { return true; }
  double minFlingVelocity() const override { return BouncingScrollRules::kMinFlingVelocity; }
};

// The Android feel: stops at the edges.
class ClampingScrollPhysics : public ScrollPhysics {
 public:
  static ScrollPhysicsPtr make() { return std::make_shared<ClampingScrollPhysics>(); }
  double applyBoundaryConditions(const ScrollExtent& position, double value) const override;
  std::unique_ptr<Simulation> createBallisticSimulation(const ScrollExtent& position,
                                                        double velocity) const override;
};

// No user scrolling (the position can still be moved by a controller).
class NeverScrollableScrollPhysics : public ClampingScrollPhysics {
 public:
  static ScrollPhysicsPtr make() { return std::make_shared<NeverScrollableScrollPhysics>(); }
  bool shouldAcceptUserOffset(const ScrollExtent&) const override { return false; }
};

// Where one scrollable is scrolled to: the offset its viewport shows, its range (from the last
// layout), and the motions that move it (drags, flings, animations).
class ScrollPosition final : public ViewportOffset {
 public:
  ScrollPosition(ScrollPhysicsPtr physics, TickerProvider* vsync, double initialPixels = 0);
  ~ScrollPosition() override;

  // ViewportOffset
  double pixels() const override { return pixels_; }
  bool applyViewportDimension(double viewportDimension) override;
  bool applyContentDimensions(double minScrollExtent, double maxScrollExtent) override;
  void correctBy(double correction) override { pixels_ += correction; }
  ScrollDirection userScrollDirection() const override { return direction_; }

  double minScrollExtent() const { return minScrollExtent_; }
  double maxScrollExtent() const { return maxScrollExtent_; }
  double viewportDimension() const { return viewportDimension_; }
  bool hasContentDimensions() const { return hasContentDimensions_; }
  bool outOfRange() const { return extent().outOfRange(); }
  ScrollExtent extent() const;
  const ScrollPhysicsPtr& physics() const { return physics_; }
  void setPhysics(ScrollPhysicsPtr physics) { physics_ = std::move(physics); }

  // Moves to `value` (limited by the physics' boundary) and notifies; returns the part that did
  // not happen.
  double setPixels(double value);
  // Jumps to `value`, stopping any motion.
  void jumpTo(double value);
  // Animates to `to` over `duration` with `curve`; the future completes when it arrives or is
  // interrupted.
  Future<void> animateTo(double to, Duration duration, CurvePtr curve = Curves::ease);

  // A drag moved by `delta` along the axis (positive towards the start).
  void applyUserOffset(double delta);
  // A drag began: stop whatever motion runs.
  void hold();
  // Released at `velocity` (pixels per second, positive towards the end): coast, or spring back
  // into range.
  void goBallistic(double velocity);
  bool isScrolling() const { return controller_ && controller_->isAnimating(); }
  void setDragging(bool dragging);
  bool dragging() const { return dragging_; }

  void notify() { notifyListeners(); }

 private:
  void stopMotion();
  void runSimulation(std::unique_ptr<Simulation> simulation);

  ScrollPhysicsPtr physics_;
  TickerProvider* vsync_;
  double pixels_;
  double minScrollExtent_ = 0;
  double maxScrollExtent_ = 0;
  double viewportDimension_ = 0;
  bool hasContentDimensions_ = false;
  bool dragging_ = false;
  ScrollDirection direction_ = ScrollDirection::idle;
  std::shared_ptr<AnimationController> controller_;
  Subscription controllerSubscription_;
  std::optional<Promise<void>> animateDone_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Controls scroll positions from outside: offset, jumps, animations and listeners. Attach it to
// one scrollable (ListView, CustomScrollView...) to read and move it.
class ScrollController final : public ChangeNotifier {
 public:
  explicit ScrollController(double initialScrollOffset = 0)
      : initialScrollOffset_(initialScrollOffset) {}
  static std::shared_ptr<ScrollController> make(double initialScrollOffset = 0) {
    return std::make_shared<ScrollController>(initialScrollOffset);
  }
  ~ScrollController() override;

  double initialScrollOffset() const { return initialScrollOffset_; }
  bool hasClients() const { return !positions_.empty(); }
  // The one attached position (asserted).
  ScrollPosition& position() const;
  const std::vector<ScrollPosition*>& positions() const { return positions_; }
  // The offset of the attached position.
  double offset() const { return position().pixels(); }

  void jumpTo(double value);
  Future<void> animateTo(double to, Duration duration, CurvePtr curve = Curves::ease);

  // Scrollables call these when they start and stop using a position.
  void attach(ScrollPosition& position);
  void detach(ScrollPosition& position);

 private:
  double initialScrollOffset_;
  std::vector<ScrollPosition*> positions_;
  std::vector<std::pair<ScrollPosition*, Subscription>> subscriptions_;
};

using ScrollControllerPtr = std::shared_ptr<ScrollController>;

}  // namespace ui
