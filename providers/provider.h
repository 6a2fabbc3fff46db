/*
 * Provider handles that a container turns into elements: a Provider holds a create function, a
 * StateNotifierProvider a function that makes a notifier whose state it passes on, and a family
 * makes one such handle per argument. Each handle carries a shared Core whose origin pointer and
 * argument form the ProviderId that the container keys elements by, and resolve swaps in the
 * create function of a matching override. The container's elementFor calls createElement once per
 * id. Each element's build fills typed Slots, and each SlotSubscription attaches a listener to a
 * slot and counts as a subscriber. select wraps a handle in Selected, which forwards only changes
 * of the selected part.
 */
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "providers/provider_container.h"
#include "providers/state_notifier.h"

namespace providers {

// With autoDispose the container checks after the current task whether the element has any
// subscribers and disposes it if not; the check follows creation and every drop of the subscriber
// count to zero.
struct ProviderOptions {
  bool autoDispose = false;
  std::string name;
};

namespace detail {

// Used by ValueElement to skip notifying when a rebuilt value is == to the old one; for types
// without ==, every successful rebuild notifies.
template <class T>
concept EqualityComparable = requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
};

// The shared part of a provider handle: identity, create function and how an override of its
// origin (itself, or its family) turns into a create function for it.
template <class T>
struct Core {
  using Create = std::function<T(Ref&)>;
  Create create;
  ProviderOptions options;
  // For a plain provider, origin is the address of its own Core, so copies of a handle share an
  // identity while two providers built from the same function do not; for a family member it is
  // the family's shared data.
  const void* origin = nullptr;
  // Null for a plain provider; for a family member it makes ids with equal arguments compare
  // equal.
  std::shared_ptr<const FamilyArg> arg;
  // Casts the erased create of an Override back to the typed function; for a family member it also
  // binds the member's argument.
  std::function<Create(const Override&)> fromOverride;

  ProviderId id() const { return {origin, arg}; }
  // Matches overrides by origin only, so one override of a family applies to every argument;
  // without a match the handle's own create runs.
  Create resolve(const ProviderContainer& container) const {
    if (const Override* o = container.findOverride(origin)) return fromOverride(*o);
    return create;
  }
};

// A typed value with its failure and listeners, as held by an element.
template <class T>
struct Slot {
  std::optional<T> value;
  std::exception_ptr error;
  ListenerList<T> listeners;

  // Rethrows the failure of the last build; a slot with neither a value nor an error trips the
  // assert.
  T get() const {
    if (error) std::rethrow_exception(error);
    assert(value && "read of a provider that holds no value");
    return *value;
  }
};

// Subscription to one slot of an element; closing it lets an auto-disposed provider go.
template <class T, class Element>
class SlotSubscription final : public ProviderSubscription<T> {
 public:
  // Registers the listener and raises the element's subscriber count; alive_ shares the element's
  // token, so close can tell whether the element was destroyed.
  SlotSubscription(Element& element, Slot<T> Element::*slot, ProviderListener<T> listener)
      : element_(&element), slot_(slot), alive_(element.aliveToken()) {
    id_ = (element.*slot_).listeners.add(std::move(listener));
    element.subscriberAdded();
  }
  ~SlotSubscription() override { close(); }
  T read() override {
    assert(!closed_ && *alive_ && "read through a closed subscription");
    // flush rebuilds a dirty element first, so a read after a change never returns the stale
    // value, even before the scheduled rebuild runs.
    element_->flush();
    return (element_->*slot_).get();
  }
  void close() override {
    // close may run twice, once directly and once from the destructor; after the element is
    // destroyed only the flag is set, since its listener list and count are gone.
    if (closed_) return;
    closed_ = true;
    if (!*alive_) return;
    (element_->*slot_).listeners.remove(id_);
    element_->subscriberRemoved();
  }

 private:
  Element* element_;
  Slot<T> Element::*slot_;
  std::shared_ptr<bool> alive_;
  std::uint64_t id_ = 0;
  bool closed_ = false;
};

template <class T>
class ValueElement final : public ProviderElementBase {
 public:
  ValueElement(ProviderContainer& c, std::shared_ptr<const Core<T>> core)
      : ProviderElementBase(c, core->id(), core->options.autoDispose), core_(std::move(core)) {}

  Slot<T> slot;

 protected:
  // The old value is kept only to compare and report it. A throwing create leaves the error in the
  // slot and returns without notifying, and a first build never notifies. Example with int: a
  // rebuild from 3 to 3 stops at the == check, from 3 to 4 notifies (&3, 4), and a rebuild after a
  // failed build notifies with previous null.
  void build(Ref& ref, bool rebuilding) override {
    std::optional<T> previous = std::move(slot.value);
    slot.value.reset();
    slot.error = nullptr;
    try {
      slot.value.emplace(core_->resolve(container())(ref));
    } catch (...) {
      slot.error = std::current_exception();
      return;
    }
    if (!rebuilding) return;
    if constexpr (EqualityComparable<T>) {
      if (previous && *previous == *slot.value) return;
    }
    slot.listeners.notify(previous ? &*previous : nullptr, *slot.value);
  }

 private:
  std::shared_ptr<const Core<T>> core_;
};

template <class N, class T>
class NotifierElement final : public ProviderElementBase {
 public:
  NotifierElement(ProviderContainer& c, std::shared_ptr<const Core<std::shared_ptr<N>>> core)
      : ProviderElementBase(c, core->id(), core->options.autoDispose), core_(std::move(core)) {}
  // After disposeState has run this does nothing, because dropState empties live_.
  ~NotifierElement() override { dropState(); }

  Slot<T> state;
  Slot<std::shared_ptr<N>> notifier;

 protected:
  void build(Ref& ref, bool rebuilding) override {
    std::optional<T> previousState = std::move(state.value);
    std::optional<std::shared_ptr<N>> previousNotifier = std::move(notifier.value);
    // The slots are reset but keep their listener lists, so subscribers stay attached across a
    // rebuild.
    state = Slot<T>{std::nullopt, nullptr, std::move(state.listeners)};
    notifier = Slot<std::shared_ptr<N>>{std::nullopt, nullptr, std::move(notifier.listeners)};
    std::shared_ptr<N> made;
    try {
      made = core_->resolve(container())(ref);
      assert(made && "a notifier provider made no notifier");
    } catch (...) {
      // Both slots carry the same failure, so reading either the state or the notifier rethrows
      // it.
      state.error = notifier.error = std::current_exception();
      return;
    }
    notifier.value = made;
    state.value = made->state();
    // On a rebuild, flush has already run disposeState, which unhooked and disposed the previous
    // notifier before this build.
    live_ = made;
    // Every new state object is passed on, even one equal to the old.
    listenerId_ = made->addListener([this](const T& next) {
      // The lambda captures this; dropState removes it from the notifier before the element goes.
      std::optional<T> before = std::move(state.value);
      state.value = next;
      state.listeners.notify(before ? &*before : nullptr, *state.value);
    });
    if (!rebuilding) return;
    // Notifier listeners hear first, then state listeners, each with its value from before the
    // rebuild.
    notifier.listeners.notify(previousNotifier ? &*previousNotifier : nullptr, *notifier.value);
    state.listeners.notify(previousState ? &*previousState : nullptr, *state.value);
  }
  void dropState() override {
    if (!live_) return;
    // Moving live_ out first makes any later call, such as the destructor's, do nothing.
    auto going = std::move(live_);
    going->removeListener(listenerId_);
    going->dispose();
  }

 private:
  std::shared_ptr<const Core<std::shared_ptr<N>>> core_;
  std::shared_ptr<N> live_;  // the notifier this element listens to and will dispose
  std::uint64_t listenerId_ = 0;
};

// A derived value of another listenable that passes a change on only when it differs by ==.
template <class L, class S>
class Selected {
 public:
  using Value = S;
  using Source = typename L::Value;

  // Holds a copy of the source handle; readFrom and subscribe work against whichever container is
  // passed.
  Selected(L source, std::function<S(const Source&)> select)
      : source_(std::move(source)), select_(std::move(select)) {}

  S readFrom(ProviderContainer& c) const { return select_(c.read(source_)); }

  std::unique_ptr<ProviderSubscription<S>> subscribe(ProviderContainer& c,
                                                     ProviderListener<S> listener) const {
    return std::make_unique<Subscription>(c, source_, select_, std::move(listener));
  }

 private:
  class Subscription final : public ProviderSubscription<S> {
   public:
    // The source listener gets a weak pointer to Seen and its own copy of select_, so it never
    // touches this object and does nothing once Seen is gone.
    Subscription(ProviderContainer& c, const L& source, std::function<S(const Source&)> select,
                 ProviderListener<S> listener)
        : select_(std::move(select)), state_(std::make_shared<Seen>()) {
      std::weak_ptr<Seen> seen = state_;
      auto selectFn = select_;
      inner_ = source.subscribe(
          c, [seen, selectFn, listener = std::move(listener)](const Source*, const Source& next) {
            auto s = seen.lock();
            if (!s) return;
            S value = selectFn(next);
            // Compares selected values, not source values: selecting a string's length, a change
            // from "ab" to "cd" gives 2 both times and is dropped.
            if (s->last && *s->last == value) return;
            std::optional<S> before = std::move(s->last);
            s->last = value;
            // previous is the last selected value seen, not the source's previous value.
            listener(before ? &*before : nullptr, value);
          });
      // Seeds the last selected value from the source's current one, so the first change is
      // compared against it.
      try {
        state_->last = select_(inner_->read());
      } catch (...) {
        // A failing source has nothing to select yet; the first value it gets is a change.
      }
    }
    // Selects afresh from the source instead of returning the cached last value.
    S read() override { return select_(inner_->read()); }
    void close() override { inner_->close(); }

   private:
    struct Seen {
      std::optional<S> last;
    };
    std::function<S(const Source&)> select_;
    std::shared_ptr<Seen> state_;
    std::unique_ptr<ProviderSubscription<Source>> inner_;
  };

  L source_;
  std::function<S(const Source&)> select_;
};

template <class Self, class T>
struct Selectable {
  // Copies the derived handle and wraps it, with S (the result type of f on the value) as the
  // listened value; S needs == for the change filter.
  template <class F>
  auto select(F f) const {
    using S = std::invoke_result_t<F, const T&>;
    return Selected<Self, S>(static_cast<const Self&>(*this), std::function<S(const T&)>(f));
  }
};

}  // namespace detail

// A value made from other providers; listeners hear of a rebuilt value only when it differs by
// == (where the type has ==).
template <class T>
class Provider : public detail::Selectable<Provider<T>, T> {
 public:
  using Value = T;
  using Create = std::function<T(Ref&)>;

  explicit Provider(Create create, ProviderOptions options = {}) {
    auto core = std::make_shared<detail::Core<T>>();
    core->create = std::move(create);
    core->options = std::move(options);
    core->origin = core.get();
    // The cast matches what overrideWith stores: a Create boxed as std::shared_ptr<void>.
    core->fromOverride = [](const Override& o) {
      return *std::static_pointer_cast<Create>(o.create);
    };
    core_ = std::move(core);
  }
  // Used by families, whose Core carries the family's origin and the member's argument.
  explicit Provider(std::shared_ptr<const detail::Core<T>> core) : core_(std::move(core)) {}

  ProviderId id() const { return core_->id(); }
  Override overrideWithValue(T value) const {
    // The value is copied into the function and returned on every build.
    return overrideWith([value](Ref&) { return value; });
  }
  Override overrideWith(Create create) const {
    return {core_->origin, std::make_shared<Create>(std::move(create))};
  }

  // Container protocol.
  std::unique_ptr<detail::ValueElement<T>> createElement(ProviderContainer& c) const {
    return std::make_unique<detail::ValueElement<T>>(c, core_);
  }
  T readFrom(ProviderContainer& c) const {
    // Builds on first use or rebuilds if dirty, and rethrows a failure; no subscription is made,
    // so an auto-disposed provider is dropped after the current task unless something subscribes.
    return c.elementFor<detail::ValueElement<T>>(*this).slot.get();
  }
  std::unique_ptr<ProviderSubscription<T>> subscribe(ProviderContainer& c,
                                                     ProviderListener<T> listener) const {
    auto& element = c.elementFor<detail::ValueElement<T>>(*this);
    return std::make_unique<detail::SlotSubscription<T, detail::ValueElement<T>>>(
        element, &detail::ValueElement<T>::slot, std::move(listener));
  }

 private:
  std::shared_ptr<const detail::Core<T>> core_;
};

template <class N, class T>
class StateNotifierProvider;

// The notifier object of a StateNotifierProvider, to read or watch.
template <class N, class T>
class NotifierOf {
 public:
  using Value = std::shared_ptr<N>;
  using Element = detail::NotifierElement<N, T>;

  // Holds the provider handle itself, so it has the same id and reaches the same element as the
  // provider's state.
  explicit NotifierOf(StateNotifierProvider<N, T> provider) : provider_(std::move(provider)) {}
  Value readFrom(ProviderContainer& c) const {
    return c.elementFor<Element>(provider_).notifier.get();
  }
  std::unique_ptr<ProviderSubscription<Value>> subscribe(ProviderContainer& c,
                                                         ProviderListener<Value> listener) const {
    auto& element = c.elementFor<Element>(provider_);
    return std::make_unique<detail::SlotSubscription<Value, Element>>(element, &Element::notifier,
                                                                      std::move(listener));
  }

 private:
  StateNotifierProvider<N, T> provider_;
};

// Provides the state of a StateNotifier (watch it) and the notifier itself (`notifier()`).
template <class N, class T>
class StateNotifierProvider : public detail::Selectable<StateNotifierProvider<N, T>, T> {
 public:
  using Value = T;
  using Create = std::function<std::shared_ptr<N>(Ref&)>;
  using Element = detail::NotifierElement<N, T>;

  explicit StateNotifierProvider(Create create, ProviderOptions options = {}) {
    auto core = std::make_shared<detail::Core<std::shared_ptr<N>>>();
    core->create = std::move(create);
    core->options = std::move(options);
    core->origin = core.get();
    core->fromOverride = [](const Override& o) {
      return *std::static_pointer_cast<Create>(o.create);
    };
    core_ = std::move(core);
  }
  explicit StateNotifierProvider(std::shared_ptr<const detail::Core<std::shared_ptr<N>>> core)
      : core_(std::move(core)) {}

  ProviderId id() const { return core_->id(); }
  NotifierOf<N, T> notifier() const { return NotifierOf<N, T>(*this); }
  Override overrideWith(Create create) const {
    return {core_->origin, std::make_shared<Create>(std::move(create))};
  }

  std::unique_ptr<Element> createElement(ProviderContainer& c) const {
    return std::make_unique<Element>(c, core_);
  }
  // The notifier's state as copied into the element; the element's listener on the notifier keeps
  // it current.
  T readFrom(ProviderContainer& c) const { return c.elementFor<Element>(*this).state.get(); }
  std::unique_ptr<ProviderSubscription<T>> subscribe(ProviderContainer& c,
                                                     ProviderListener<T> listener) const {
    auto& element = c.elementFor<Element>(*this);
    return std::make_unique<detail::SlotSubscription<T, Element>>(element, &Element::state,
                                                                  std::move(listener));
  }

 private:
  std::shared_ptr<const detail::Core<std::shared_ptr<N>>> core_;
};

namespace detail {

// One provider per distinct argument value; overriding the family covers every argument.
template <class Made, class V, class Arg>
class FamilyBase {
 public:
  using Create = std::function<V(Ref&, const Arg&)>;

  FamilyBase(Create create, ProviderOptions options)
      : shared_(std::make_shared<Shared>(Shared{std::move(create), std::move(options)})) {}

  // Each call makes a new Core, but its id is the family's shared address plus a copy of arg, so
  // calls with equal arguments (by == and std::hash) share one element. Example: family(1) called
  // twice gives two handles with one element; family(2) gets another.
  Made operator()(Arg arg) const {
    auto core = std::make_shared<Core<V>>();
    auto boxed = std::make_shared<const Arg>(std::move(arg));
    core->origin = shared_.get();
    core->arg = std::make_shared<const FamilyArgOf<Arg>>(*boxed);
    core->options = shared_->options;
    auto create = shared_->create;
    core->create = [create, boxed](Ref& ref) { return create(ref, *boxed); };
    // An override of the family is a function of (ref, arg); here it is bound to this member's
    // argument.
    core->fromOverride = [boxed](const Override& o) {
      auto overriding = *std::static_pointer_cast<Create>(o.create);
      return typename Core<V>::Create(
          [overriding, boxed](Ref& ref) { return overriding(ref, *boxed); });
    };
    return Made(std::shared_ptr<const Core<V>>(std::move(core)));
  }
  // The origin is the family's shared data, which every member's Core also uses, so findOverride
  // matches each member.
  Override overrideWith(Create create) const {
    return {shared_.get(), std::make_shared<Create>(std::move(create))};
  }

 private:
  struct Shared {
    Create create;
    ProviderOptions options;
  };
  std::shared_ptr<const Shared> shared_;
};

}  // namespace detail

// Arg needs == and std::hash, because FamilyArgOf uses both to build ids.
template <class T, class Arg>
class ProviderFamily : public detail::FamilyBase<Provider<T>, T, Arg> {
 public:
  explicit ProviderFamily(typename detail::FamilyBase<Provider<T>, T, Arg>::Create create,
                          ProviderOptions options = {})
      : detail::FamilyBase<Provider<T>, T, Arg>(std::move(create), std::move(options)) {}
};

// Members are StateNotifierProviders whose create function also gets the argument.
template <class N, class T, class Arg>
class StateNotifierProviderFamily
    : public detail::FamilyBase<StateNotifierProvider<N, T>, std::shared_ptr<N>, Arg> {
  using Base = detail::FamilyBase<StateNotifierProvider<N, T>, std::shared_ptr<N>, Arg>;

 public:
  explicit StateNotifierProviderFamily(typename Base::Create create, ProviderOptions options = {})
      : Base(std::move(create), std::move(options)) {}
};

}  // namespace providers
