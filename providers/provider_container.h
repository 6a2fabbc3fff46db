#pragma once

#include <cassert>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace providers {

class ProviderContainer;
class ProviderElementBase;
class Ref;

// Thrown by a provider whose own create function must never run: only an override can serve it.
class UnimplementedError : public std::logic_error {
 public:
  UnimplementedError() : std::logic_error("UnimplementedError") {}
  explicit UnimplementedError(const std::string& message)
      : std::logic_error("UnimplementedError: " + message) {}
};

// The argument of a family member, compared by value.
class FamilyArg {
 public:
  virtual ~FamilyArg() = default;
  virtual bool equals(const FamilyArg& other) const = 0;
  virtual std::size_t hash() const = 0;
};

template <class A>
class FamilyArgOf final : public FamilyArg {
 public:
  explicit FamilyArgOf(A value) : value_(std::move(value)) {}
  bool equals(const FamilyArg& other) const override {
    auto* typed = dynamic_cast<const FamilyArgOf*>(&other);
    return typed && typed->value_ == value_;
  }
  std::size_t hash() const override { return std::hash<A>{}(value_); }
  const A& value() const { return value_; }

 private:
  A value_;
};

// Which provider an element serves: the provider (or its family) and the family argument.
struct ProviderId {
  const void* origin = nullptr;
  std::shared_ptr<const FamilyArg> arg;

  bool operator==(const ProviderId& other) const {
    if (origin != other.origin) return false;
    if (!arg || !other.arg) return !arg && !other.arg;
    return arg->equals(*other.arg);
  }
};

struct ProviderIdHash {
  std::size_t operator()(const ProviderId& id) const {
    std::size_t h = std::hash<const void*>{}(id.origin);
    if (id.arg) h ^= id.arg->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

// Replaces a provider (or a whole family) inside one container.
struct Override {
  const void* origin = nullptr;
  std::shared_ptr<void> create;  // the typed create function, erased
};

// A watch or listen on something a container provides; closed when it goes.
class ProviderSubscriptionBase {
 public:
  virtual ~ProviderSubscriptionBase() = default;
  virtual void close() = 0;
};

template <class T>
class ProviderSubscription : public ProviderSubscriptionBase {
 public:
  // The current value; rethrows the provider's failure.
  virtual T read() = 0;
};

template <class T>
using ProviderListener = std::function<void(const T* previous, const T& next)>;

// The listeners of one value, safe against subscribing and closing during a notification.
template <class T>
class ListenerList {
 public:
  std::uint64_t add(ProviderListener<T> listener) {
    std::uint64_t id = nextId_++;
    listeners_.emplace(id, std::make_shared<ProviderListener<T>>(std::move(listener)));
    return id;
  }
  void remove(std::uint64_t id) { listeners_.erase(id); }
  bool empty() const { return listeners_.empty(); }
  void notify(const T* previous, const T& next) {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<ProviderListener<T>>>> snapshot(
        listeners_.begin(), listeners_.end());
    for (auto& [id, listener] : snapshot) {
      if (listeners_.count(id)) (*listener)(previous, next);
    }
  }

 private:
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::shared_ptr<ProviderListener<T>>> listeners_;
};

// The state of one provider inside a container: built on first use, rebuilt when something it
// watches changes, disposed with the container or, when auto-disposed, once nothing watches or
// listens to it.
class ProviderElementBase {
 public:
  ProviderElementBase(ProviderContainer& container, ProviderId id, bool autoDispose);
  virtual ~ProviderElementBase();
  ProviderElementBase(const ProviderElementBase&) = delete;
  ProviderElementBase& operator=(const ProviderElementBase&) = delete;

  const ProviderId& id() const { return id_; }
  bool autoDispose() const { return autoDispose_; }
  ProviderContainer& container() const { return container_; }
  int subscriberCount() const { return subscribers_; }

  // Builds the state if it was never built or something it watched has changed since.
  void flush();
  // Something this element watches changed: rebuild it (now if watched, else on next read).
  void markDirty();
  void subscriberAdded() { ++subscribers_; }
  void subscriberRemoved();

  void addDependency(std::unique_ptr<ProviderSubscriptionBase> dependency);
  void addDisposeCallback(std::function<void()> callback);
  // Runs the dispose callbacks, closes what this element watched and drops its state.
  void disposeState();

  // Shared by subscriptions so that they know when their element is gone.
  const std::shared_ptr<bool>& aliveToken() const { return alive_; }

 protected:
  // Makes the state; on a rebuild `rebuilding` is true and listeners are told of the new state.
  virtual void build(Ref& ref, bool rebuilding) = 0;
  // Drops the typed state (after the dispose callbacks have run).
  virtual void dropState() {}

 private:
  ProviderContainer& container_;
  ProviderId id_;
  bool autoDispose_;
  bool built_ = false;
  bool dirty_ = false;
  bool building_ = false;
  int subscribers_ = 0;
  std::unique_ptr<Ref> ref_;
  std::vector<std::function<void()>> onDispose_;
  std::vector<std::unique_ptr<ProviderSubscriptionBase>> dependencies_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Owns the elements of the providers used through it, with the overrides of its scope.
class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {});
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // Reads once without subscribing (an auto-disposed provider read this way is not kept).
  template <class L>
  typename L::Value read(const L& listenable) {
    return listenable.readFrom(*this);
  }
  // Calls `listener` on every change; never for the value current now.
  template <class L>
  std::unique_ptr<ProviderSubscription<typename L::Value>> listen(
      const L& listenable, ProviderListener<typename L::Value> listener) {
    return listenable.subscribe(*this, std::move(listener));
  }
  // Disposes a provider's state; it is built again on next use.
  template <class P>
  void invalidate(const P& provider) {
    if (auto* element = find(provider.id())) element->markDirty();
  }
  // True while the provider has an element here (for lifetime checks).
  template <class P>
  bool exists(const P& provider) const {
    return elements_.count(provider.id()) != 0;
  }

  // The element of `provider`, made and built on first use.
  template <class Element, class P>
  Element& elementFor(const P& provider) {
    ProviderId id = provider.id();
    if (auto* existing = find(id)) {
      existing->flush();
      return static_cast<Element&>(*existing);
    }
    auto element = provider.createElement(*this);
    Element& ref = *element;
    elements_.emplace(id, std::move(element));
    ref.flush();
    order_.push_back(id);  // after its own dependencies, so it is disposed before them
    if (ref.autoDispose()) scheduleDisposeCheck(id);
    return ref;
  }

  const Override* findOverride(const void* origin) const;
  ProviderElementBase* find(const ProviderId& id) const;
  // Runs `work` after the current task (as a microtask), unless the container is gone by then.
  void schedule(std::function<void()> work);
  void scheduleDisposeCheck(const ProviderId& id);
  std::size_t elementCount() const { return elements_.size(); }

 private:
  void disposeElement(const ProviderId& id);

  std::vector<Override> overrides_;
  std::unordered_map<ProviderId, std::unique_ptr<ProviderElementBase>, ProviderIdHash> elements_;
  std::vector<ProviderId> order_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool disposing_ = false;
};

// A reader that repositories and controllers keep: reads providers of the container that made
// them, which outlives everything it owns.
class Reader {
 public:
  explicit Reader(ProviderContainer& container) : container_(&container) {}
  template <class L>
  typename L::Value operator()(const L& listenable) const {
    return container_->read(listenable);
  }
  template <class L>
  typename L::Value read(const L& listenable) const {
    return container_->read(listenable);
  }

 private:
  ProviderContainer* container_;
};

// What a provider's create function gets: watch, read and listen to other providers, and
// register what to do when its state goes.
class Ref {
 public:
  explicit Ref(ProviderElementBase& element) : element_(element) {}

  // Reads and subscribes: a change rebuilds this provider.
  template <class L>
  typename L::Value watch(const L& listenable) {
    ProviderElementBase* self = &element_;
    auto subscription = listenable.subscribe(
        element_.container(),
        [self](const typename L::Value*, const typename L::Value&) { self->markDirty(); });
    auto value = subscription->read();
    element_.addDependency(std::move(subscription));
    return value;
  }
  template <class L>
  typename L::Value read(const L& listenable) {
    return element_.container().read(listenable);
  }
  // Calls `listener` on changes while this provider's state lives.
  template <class L>
  void listen(const L& listenable, ProviderListener<typename L::Value> listener) {
    element_.addDependency(listenable.subscribe(element_.container(), std::move(listener)));
  }
  void onDispose(std::function<void()> callback) {
    element_.addDisposeCallback(std::move(callback));
  }
  ProviderContainer& container() const { return element_.container(); }
  Reader reader() const { return Reader(element_.container()); }

 private:
  ProviderElementBase& element_;
};

}  // namespace providers
