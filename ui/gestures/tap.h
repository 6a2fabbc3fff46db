#pragma once

#include <functional>
#include <optional>

#include "ui/gestures/pointer_event.h"
#include "ui/gestures/recognizer.h"

namespace ui {

// Where a press that may become a tap came down.
struct TapDownDetails {
  Offset globalPosition;
  Offset localPosition;
  PointerDeviceKind kind = PointerDeviceKind::touch;
};

// Where a tap was released.
struct TapUpDetails {
  Offset globalPosition;
  Offset localPosition;
  PointerDeviceKind kind = PointerDeviceKind::touch;
};

// Recognizes a tap: a press that neither moves past the touch slop nor loses its arena.
//  - onTapDown: the press may be a tap; called once the press has lasted kPressTimeout or the
//    recognizer has won, whichever is first (so a quick tap still gets it, just before onTapUp).
//  - onTapUp then onTap: the tap happened.
//  - onTapCancel: after onTapDown, the press turned out not to be a tap (it moved too far, or
//    another gesture such as a scroll won it).
class TapGestureRecognizer final : public PrimaryPointerGestureRecognizer {
 public:
  explicit TapGestureRecognizer(GestureBinding* binding = nullptr);

  std::function<void(const TapDownDetails&)> onTapDown;
  std::function<void(const TapUpDetails&)> onTapUp;
  std::function<void()> onTap;
  std::function<void()> onTapCancel;

  bool isPointerAllowed(const PointerEvent& down) const override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 protected:
  void addAllowedPointer(const PointerEvent& down) override;
  void handlePrimaryPointer(const PointerEvent& event) override;
  void didExceedDeadline() override;
  void resolve(GestureDisposition disposition) override;

 private:
  void checkDown();
  void checkUp();
  void checkCancel();
  void reset();

  std::optional<PointerEvent> down_;
  std::optional<PointerEvent> up_;
  bool sentTapDown_ = false;
  bool wonArenaForPrimaryPointer_ = false;
};

}  // namespace ui
