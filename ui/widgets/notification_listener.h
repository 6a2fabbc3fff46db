#pragma once

#include <functional>

#include "ui/painting/basic_types.h"
#include "ui/widgets/framework.h"

namespace ui {

class NotificationListenerBase;

// Something that happened below, sent up the tree to the NotificationListeners of its type.
class Notification {
 public:
  virtual ~Notification() = default;
  // Sends this to the listeners above `context`, nearest first, until one returns true.
  void dispatch(BuildContext& context) const;
};

// The widget-independent part of NotificationListener<T>.
class NotificationListenerBase : public ProxyWidget {
 public:
  // Offers `notification`; true stops it from going further up.
  virtual bool offer(const Notification& notification) const = 0;

 protected:
  using ProxyWidget::ProxyWidget;
};

// Calls `onNotification` with the notifications of type T (or derived) sent from below; returning
// true stops them there.
template <class T>
class NotificationListener : public NotificationListenerBase {
 public:
  struct Args {
    KeyPtr key = {};
    std::function<bool(const T&)> onNotification = {};
    WidgetPtr child = {};
  };
  explicit NotificationListener(Args args)
      : NotificationListenerBase(std::move(args.key), std::move(args.child)),
        onNotification_(std::move(args.onNotification)) {}
  bool offer(const Notification& notification) const override {
    auto* typed = dynamic_cast<const T*>(&notification);
    return typed != nullptr && onNotification_ && onNotification_(*typed);
  }
  std::unique_ptr<Element> createElement() const override;

 private:
  std::function<bool(const T&)> onNotification_;
};

// A proxy element: the listener only passes its child through.
class NotificationListenerElement : public ProxyElement {
 public:
  using ProxyElement::ProxyElement;
};

template <class T>
std::unique_ptr<Element> NotificationListener<T>::createElement() const {
  return std::make_unique<NotificationListenerElement>(self());
}

// Where a scrollable stood when it sent a notification.
struct ScrollMetrics {
  double pixels = 0;
  double minScrollExtent = 0;
  double maxScrollExtent = 0;
  double viewportDimension = 0;
  Axis axis = Axis::vertical;
  double extentBefore() const { return std::max(0.0, pixels - minScrollExtent); }
  double extentAfter() const { return std::max(0.0, maxScrollExtent - pixels); }
};

// What scrollables send: a drag started, the position moved, the drag ended.
class ScrollNotification : public Notification {
 public:
  explicit ScrollNotification(ScrollMetrics metrics) : metrics(metrics) {}
  ScrollMetrics metrics;
};
class ScrollStartNotification : public ScrollNotification {
 public:
  using ScrollNotification::ScrollNotification;
};
class ScrollUpdateNotification : public ScrollNotification {
 public:
  ScrollUpdateNotification(ScrollMetrics metrics, double scrollDelta)
      : ScrollNotification(metrics), scrollDelta(scrollDelta) {}
  double scrollDelta;
};
class ScrollEndNotification : public ScrollNotification {
 public:
  using ScrollNotification::ScrollNotification;
};

}  // namespace ui
