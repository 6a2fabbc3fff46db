#pragma once

#include <cstdint>
#include <ostream>

#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"

namespace ui {

// What produced a pointer event.
enum class PointerDeviceKind { touch, mouse, stylus, trackpad, unknown };

// The phase of a pointer's life an event reports. `scroll` is a signal: a mouse wheel or a
// trackpad scroll that does not press the pointer.
enum class PointerEventType { down, move, up, cancel, hover, scroll };

// Mouse buttons (the primary button is what a touch or stylus press reports).
constexpr int kPrimaryButton = 0x01;
constexpr int kSecondaryButton = 0x02;

// One pointer event. Positions and deltas are in global logical pixels; the local ones are in
// the coordinate space of the target the event was transformed for (equal to the global ones
// until then).
struct PointerEvent {
  PointerEventType type = PointerEventType::move;
  // Identifies one press: every event from a down to its up or cancel carries the same id.
  int pointer = 0;
  PointerDeviceKind kind = PointerDeviceKind::touch;
  TimePoint timeStamp{0};
  Offset position;
  Offset delta;  // movement since the previous event of this pointer
  int buttons = 0;
  Offset scrollDelta;  // scroll events only
  Offset localPosition;
  Offset localDelta;
  Matrix transform;  // global to local; identity until transformed

  static PointerEvent down(int pointer, Offset position, TimePoint time = {},
                           PointerDeviceKind kind = PointerDeviceKind::touch);
  static PointerEvent move(int pointer, Offset position, Offset delta, TimePoint time = {},
                           PointerDeviceKind kind = PointerDeviceKind::touch);
  static PointerEvent up(int pointer, Offset position, TimePoint time = {},
                         PointerDeviceKind kind = PointerDeviceKind::touch);
  static PointerEvent cancel(int pointer, Offset position, TimePoint time = {},
                             PointerDeviceKind kind = PointerDeviceKind::touch);
  static PointerEvent hover(Offset position, Offset delta, TimePoint time = {});
  static PointerEvent scroll(Offset position, Offset scrollDelta, TimePoint time = {},
                             PointerDeviceKind kind = PointerDeviceKind::mouse);

  bool isDown() const { return type == PointerEventType::down; }
  bool isMove() const { return type == PointerEventType::move; }
  bool isUp() const { return type == PointerEventType::up; }
  bool isCancel() const { return type == PointerEventType::cancel; }
  bool isSignal() const { return type == PointerEventType::scroll; }
  // True while the pointer is pressed (down and move events).
  bool isPressed() const { return isDown() || isMove(); }

  // The same event seen through `globalToLocal`: local position and delta are recomputed from
  // the global ones, so the delta follows the transform's rotation and scale but not its shift.
  PointerEvent transformed(const Matrix& globalToLocal) const;
};

std::ostream& operator<<(std::ostream& os, PointerEventType type);
std::ostream& operator<<(std::ostream& os, const PointerEvent& event);

}  // namespace ui
