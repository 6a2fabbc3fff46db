#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "ui/gestures/drag_details.h"
#include "ui/gestures/recognizer.h"
#include "ui/gestures/velocity_tracker.h"

namespace ui {

// Recognizes a drag along an axis (or in any direction, for a pan): it joins the arena on a
// press and claims the pointer once it has moved past the slop, then reports every move until
// the pointer goes up, with the release velocity when it was a fling.
class DragGestureRecognizer : public OneSequenceGestureRecognizer {
 public:
  explicit DragGestureRecognizer(GestureBinding* binding = nullptr);

  std::function<void(const DragDownDetails&)> onDown;
  std::function<void(const DragStartDetails&)> onStart;
  std::function<void(const DragUpdateDetails&)> onUpdate;
  std::function<void(const DragEndDetails&)> onEnd;
  std::function<void()> onCancel;

  DragStartBehavior dragStartBehavior = DragStartBehavior::start;
  // Overrides of the fling limits; by default the slop of the device, kMinFlingVelocity and
  // kMaxFlingVelocity.
  std::optional<double> minFlingDistance;
  std::optional<double> minFlingVelocity;
  std::optional<double> maxFlingVelocity;

  bool isPointerAllowed(const PointerEvent& down) const override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 protected:
  void addAllowedPointer(const PointerEvent& down) override;
  void handleEvent(const PointerEvent& event) override;
  void didStopTrackingLastPointer(int pointer) override;

  // The axis: the part of a delta a drag reports, its signed length (nothing for a pan), whether
  // the movement so far may claim the pointer, and whether a release estimate is a fling.
  virtual Offset deltaForDetails(Offset delta) const = 0;
  virtual std::optional<double> primaryValueOf(Offset value) const = 0;
  virtual bool hasSufficientDistanceToAccept(PointerDeviceKind kind,
                                             double distanceMoved) const = 0;
  virtual bool isFlingGesture(const VelocityEstimate& estimate, PointerDeviceKind kind) const = 0;
  // The end details for a fling at `estimate`.
  virtual DragEndDetails flingDetails(const VelocityEstimate& estimate) const = 0;

  double minFlingVelocityOr() const;
  double maxFlingVelocityOr() const;
  double minFlingDistanceOr(PointerDeviceKind kind) const;

 private:
  enum class State { ready, possible, accepted };

  void giveUpPointer(int pointer);
  void checkEnd(int pointer);

  State state_ = State::ready;
  Offset initialGlobal_;
  Offset initialLocal_;
  Offset pendingGlobal_;
  Offset pendingLocal_;
  std::optional<TimePoint> lastPendingTimeStamp_;
  double globalDistanceMoved_ = 0;
  PointerDeviceKind kind_ = PointerDeviceKind::touch;
  std::map<int, VelocityTracker> velocityTrackers_;
  std::set<int> acceptedActivePointers_;
};

// A drag along the vertical axis.
class VerticalDragGestureRecognizer final : public DragGestureRecognizer {
 public:
  using DragGestureRecognizer::DragGestureRecognizer;

 protected:
  Offset deltaForDetails(Offset delta) const override { return {0, delta.dy}; }
  std::optional<double> primaryValueOf(Offset value) const override { return value.dy; }
  bool hasSufficientDistanceToAccept(PointerDeviceKind kind, double moved) const override;
  bool isFlingGesture(const VelocityEstimate& estimate, PointerDeviceKind kind) const override;
  DragEndDetails flingDetails(const VelocityEstimate& estimate) const override;
};

// A drag along the horizontal axis.
class HorizontalDragGestureRecognizer final : public DragGestureRecognizer {
 public:
  using DragGestureRecognizer::DragGestureRecognizer;

 protected:
  Offset deltaForDetails(Offset delta) const override { return {delta.dx, 0}; }
  std::optional<double> primaryValueOf(Offset value) const override { return value.dx; }
  bool hasSufficientDistanceToAccept(PointerDeviceKind kind, double moved) const override;
  bool isFlingGesture(const VelocityEstimate& estimate, PointerDeviceKind kind) const override;
  DragEndDetails flingDetails(const VelocityEstimate& estimate) const override;
};

// A drag in any direction; it needs the larger pan slop to start.
class PanGestureRecognizer final : public DragGestureRecognizer {
 public:
  using DragGestureRecognizer::DragGestureRecognizer;

 protected:
  Offset deltaForDetails(Offset delta) const override { return delta; }
  std::optional<double> primaryValueOf(Offset) const override { return std::nullopt; }
  bool hasSufficientDistanceToAccept(PointerDeviceKind kind, double moved) const override;
  bool isFlingGesture(const VelocityEstimate& estimate, PointerDeviceKind kind) const override;
  DragEndDetails flingDetails(const VelocityEstimate& estimate) const override;
};

}  // namespace ui
