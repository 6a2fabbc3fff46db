/*
 * Builds pointer events for the common cases and derives the local view of an event for a target.
 * Every factory goes through make(), which starts with local values equal to the global ones and
 * an untransformed matrix; transformed() later replaces them. The stream operators print only the
 * type, the pointer id and the global position.
 */
#include "ui/gestures/pointer_event.h"

namespace ui {

namespace {

PointerEvent make(PointerEventType type, int pointer, Offset position, Offset delta, TimePoint time,
                  PointerDeviceKind kind) {
  PointerEvent event;
  event.type = type;
  event.pointer = pointer;
  event.kind = kind;
  event.timeStamp = time;
  event.position = position;
  event.delta = delta;
  event.localPosition = position;
  event.localDelta = delta;
  // Only down and move report the primary button, so recognizers that require it on a mouse press
  // accept these downs; up, cancel, hover and scroll report no buttons.
  const bool pressed = type == PointerEventType::down || type == PointerEventType::move;
  event.buttons = pressed ? kPrimaryButton : 0;
  return event;
}

}  // namespace

PointerEvent PointerEvent::down(int pointer, Offset position, TimePoint time,
                                PointerDeviceKind kind) {
  return make(PointerEventType::down, pointer, position, {}, time, kind);
}

PointerEvent PointerEvent::move(int pointer, Offset position, Offset delta, TimePoint time,
                                PointerDeviceKind kind) {
  return make(PointerEventType::move, pointer, position, delta, time, kind);
}

PointerEvent PointerEvent::up(int pointer, Offset position, TimePoint time,
                              PointerDeviceKind kind) {
  return make(PointerEventType::up, pointer, position, {}, time, kind);
}

PointerEvent PointerEvent::cancel(int pointer, Offset position, TimePoint time,
                                  PointerDeviceKind kind) {
  return make(PointerEventType::cancel, pointer, position, {}, time, kind);
}

PointerEvent PointerEvent::hover(Offset position, Offset delta, TimePoint time) {
  // Hover carries pointer 0 and is always a mouse event.
  return make(PointerEventType::hover, 0, position, delta, time, PointerDeviceKind::mouse);
}

PointerEvent PointerEvent::scroll(Offset position, Offset scrollDelta, TimePoint time,
                                  PointerDeviceKind kind) {
  // Its delta stays zero; the movement travels in scrollDelta, which transformed() leaves in
  // global units.
  PointerEvent event = make(PointerEventType::scroll, 0, position, {}, time, kind);
  event.scrollDelta = scrollDelta;
  return event;
}

PointerEvent PointerEvent::transformed(const Matrix& globalToLocal) const {
  PointerEvent event = *this;
  event.transform = globalToLocal;
  event.localPosition = globalToLocal.transformPoint(position);
  // The delta as the difference of two transformed positions, so a translation drops out.
  event.localDelta = event.localPosition - globalToLocal.transformPoint(position - delta);
  return event;
}

std::ostream& operator<<(std::ostream& os, PointerEventType type) {
  switch (type) {
    case PointerEventType::down:
      return os << "down";
    case PointerEventType::move:
      return os << "move";
    case PointerEventType::up:
      return os << "up";
    case PointerEventType::cancel:
      return os << "cancel";
    case PointerEventType::hover:
      return os << "hover";
    case PointerEventType::scroll:
      return os << "scroll";
  }
  // Reached only for a value outside the listed enumerators.
  return os << "?";
}

std::ostream& operator<<(std::ostream& os, const PointerEvent& event) {
  return os << "PointerEvent(" << event.type << ", pointer " << event.pointer << ", "
            << event.position << ")";
}

}  // namespace ui
