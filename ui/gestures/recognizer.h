#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/foundation/subscription.h"
#include "ui/gestures/arena.h"
#include "ui/gestures/constants.h"
#include "ui/gestures/pointer_event.h"

namespace ui {

class GestureBinding;
class TaskRunner;

// The slop a pointer of `kind` may move before a tap is off or a drag is on.
double computeHitSlop(PointerDeviceKind kind);
// The slop a pointer of `kind` must move before a pan starts.
double computePanSlop(PointerDeviceKind kind);

// Turns the pointer events of presses on its target into gesture callbacks. The target (a
// render object under a GestureDetector) hands it each down with addPointer; from then on it
// follows that pointer through the binding's router and competes for it in the arena.
class GestureRecognizer : public GestureArenaMember {
 public:
  // Without a binding, the current thread's binding (GestureBinding::current()) is used.
  explicit GestureRecognizer(GestureBinding* binding = nullptr);
  ~GestureRecognizer() override;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // Considers a down event that hit this recognizer's target.
  void addPointer(const PointerEvent& down);
  // Whether this recognizer wants presses of `down`'s kind and buttons.
  virtual bool isPointerAllowed(const PointerEvent& down) const;

  // The device kinds it listens to; all when empty.
  std::set<PointerDeviceKind> supportedDevices;

  GestureBinding& binding() const;
  // False once the binding has gone (the engine is being torn down).
  bool hasBinding() const { return !bindingLifetime_.expired(); }

 protected:
  virtual void addAllowedPointer(const PointerEvent& down) = 0;
  virtual void handleNonAllowedPointer(const PointerEvent&) {}
  // The kind of device that pressed `pointer`.
  PointerDeviceKind kindOf(int pointer) const;

 private:
  GestureBinding* binding_;
  std::weak_ptr<void> bindingLifetime_;
  std::map<int, PointerDeviceKind> pointerKinds_;
};

// A recognizer that follows one sequence of events per pointer, from down to up or cancel.
class OneSequenceGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  ~OneSequenceGestureRecognizer() override;

  void acceptGesture(int) override {}
  void rejectGesture(int) override {}

 protected:
  void addAllowedPointer(const PointerEvent& down) override;
  // Each event of a tracked pointer, in the coordinates of the target the down hit.
  virtual void handleEvent(const PointerEvent& event) = 0;
  // Called when the last tracked pointer has been let go.
  virtual void didStopTrackingLastPointer(int pointer) = 0;

  // Accepts or rejects every pointer still in an arena.
  virtual void resolve(GestureDisposition disposition);
  void resolvePointer(int pointer, GestureDisposition disposition);
  // Starts receiving the events of `pointer` (seen through `transform`) and joins its arena.
  void startTrackingPointer(int pointer, const Matrix& transform);
  void stopTrackingPointer(int pointer);
  // Stops tracking the event's pointer after its up or cancel.
  void stopTrackingIfPointerNoLongerDown(const PointerEvent& event);
  bool isTracking(int pointer) const { return routes_.contains(pointer); }

 private:
  std::map<int, Subscription> routes_;
  std::map<int, GestureArenaEntry> entries_;
};

// Where a single-pointer recognizer stands.
enum class GestureRecognizerState { ready, possible, defunct };

// A recognizer that follows one primary pointer: it gives up when the pointer moves past the
// slop tolerances, and may act when a deadline passes while the pointer is still down.
class PrimaryPointerGestureRecognizer : public OneSequenceGestureRecognizer {
 public:
  struct Config {
    std::optional<Duration> deadline;
    std::optional<double> preAcceptSlopTolerance = kTouchSlop;
    std::optional<double> postAcceptSlopTolerance = kTouchSlop;
  };
  explicit PrimaryPointerGestureRecognizer(Config config, GestureBinding* binding = nullptr);
  ~PrimaryPointerGestureRecognizer() override;

  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

  GestureRecognizerState state() const { return state_; }
  std::optional<int> primaryPointer() const { return primaryPointer_; }
  Offset initialGlobalPosition() const { return initialGlobal_; }
  Offset initialLocalPosition() const { return initialLocal_; }

 protected:
  void addAllowedPointer(const PointerEvent& down) override;
  void handleEvent(const PointerEvent& event) override;
  void didStopTrackingLastPointer(int pointer) override;
  // An event of the primary pointer that did not break the slop.
  virtual void handlePrimaryPointer(const PointerEvent& event) = 0;
  // The deadline passed with the primary pointer still down.
  virtual void didExceedDeadline() {}

 private:
  void stopTimer();

  Config config_;
  GestureRecognizerState state_ = GestureRecognizerState::ready;
  std::optional<int> primaryPointer_;
  Offset initialGlobal_;
  Offset initialLocal_;
  bool gestureAccepted_ = false;
  std::optional<std::uint64_t> timer_;
  TaskRunner* timerRunner_ = nullptr;
};

}  // namespace ui
