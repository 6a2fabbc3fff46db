#pragma once

#include <cassert>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/foundation/callback_list.h"
#include "ui/foundation/subscription.h"

namespace ui {

// Something that tells its listeners when it changes.
class Listenable {
 public:
  virtual ~Listenable() = default;
  // Calls `listener` after every change until the returned handle goes.
  virtual Subscription addListener(std::function<void()> listener) = 0;
};

// Listens to several listenables at once: a listener hears every change of any of them.
class MergedListenable final : public Listenable {
 public:
  explicit MergedListenable(std::vector<std::shared_ptr<Listenable>> listenables)
      : listenables_(std::move(listenables)) {}

  Subscription addListener(std::function<void()> listener) override {
    auto shared = std::make_shared<std::function<void()>>(std::move(listener));
    auto parts = std::make_shared<std::vector<Subscription>>();
    for (const auto& listenable : listenables_) {
      if (listenable) parts->push_back(listenable->addListener([shared] { (*shared)(); }));
    }
    return Subscription([parts] { parts->clear(); });
  }

 private:
  std::vector<std::shared_ptr<Listenable>> listenables_;
};

// A Listenable that also has a current value.
template <class T>
class ValueListenable : public virtual Listenable {
 public:
  virtual T value() const = 0;
};

// A Listenable that owns its listeners and notifies them on request.
class ChangeNotifier : public virtual Listenable {
 public:
  ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  Subscription addListener(std::function<void()> listener) override {
    assert(!disposed_ && "addListener on a disposed ChangeNotifier");
    return listeners_.add(std::move(listener));
  }
  bool hasListeners() const { return !listeners_.empty(); }
  // Detaches every listener; the notifier must not be used afterwards.
  virtual void dispose() {
    disposed_ = true;
    listeners_.clear();
  }
  bool disposed() const { return disposed_; }

 protected:
  // Calls the listeners attached now, in the order they were added. A listener may add or remove
  // listeners or destroy this notifier while it runs.
  void notifyListeners() {
    assert(!disposed_ && "notifyListeners on a disposed ChangeNotifier");
    listeners_.notify();
  }

 private:
  CallbackList<> listeners_;
  bool disposed_ = false;
};

// A ChangeNotifier that holds one value and notifies when it changes (by ==, where T has it).
template <class T>
class ValueNotifier : public ChangeNotifier, public ValueListenable<T> {
 public:
  explicit ValueNotifier(T value) : value_(std::move(value)) {}

  T value() const override { return value_; }
  const T& get() const { return value_; }
  void setValue(T value) {
    if constexpr (std::equality_comparable<T>) {
      if (value_ == value) return;
    }
    value_ = std::move(value);
    notifyListeners();
  }

 private:
  T value_;
};

}  // namespace ui
