/*
 * Walks the ancestors nearest first, offering the notification to each listener widget, and stops
 * once one returns true.
 */
#include "ui/widgets/notification_listener.h"

namespace ui {

void Notification::dispatch(BuildContext& context) const {
  context.visitAncestors([this](const Element& e) {
    auto* listener = dynamic_cast<const NotificationListenerBase*>(&e.widget());
    return listener == nullptr || !listener->offer(*this);
  });
}

}  // namespace ui
