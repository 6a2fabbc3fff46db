/*
 * Element lifecycle and container bookkeeping: flush builds lazily and rebuilds after markDirty
 * flagged a change, disposeState tears a build down, and the container keeps elements by id along
 * with their creation order for teardown. Deferred work goes through schedule, which runs it as a
 * microtask when a task runner is current and at once otherwise; alive flags keep that work from
 * touching a destroyed element or container.
 */
#include "providers/provider_container.h"

#include "ui/async/task_runner.h"

namespace providers {

ProviderElementBase::ProviderElementBase(ProviderContainer& container, ProviderId id,
                                         bool autoDispose)
    : container_(container), id_(std::move(id)), autoDispose_(autoDispose) {}

// Subscriptions and scheduled flushes hold this flag and skip the element from now on.
ProviderElementBase::~ProviderElementBase() { *alive_ = false; }

void ProviderElementBase::flush() {
  if (built_ && !dirty_) return;
  assert(!building_ && "a provider watched itself while it was being built");
  bool rebuilding = built_;
  // Runs the previous build's dispose callbacks and closes its watch subscriptions, so build
  // registers a fresh set.
  if (rebuilding) disposeState();
  // Cleared before build, so a watched change during a rebuild marks the element dirty again.
  dirty_ = false;
  building_ = true;
  if (!ref_) ref_ = std::make_unique<Ref>(*this);
  build(*ref_, rebuilding);
  building_ = false;
  built_ = true;
}

void ProviderElementBase::markDirty() {
  // Changes during a first build are ignored, since built_ is still false; repeated changes before
  // the flush schedule it only once.
  if (dirty_ || !built_) return;
  dirty_ = true;
  if (subscribers_ == 0) return;  // nobody looks: rebuilt on the next read
  std::weak_ptr<bool> alive = alive_;
  container_.schedule([this, alive] {
    if (auto a = alive.lock(); a && *a) flush();
  });
}

void ProviderElementBase::subscriberRemoved() {
  assert(subscribers_ > 0);
  --subscribers_;
  // The check runs later and re-reads the count, so a subscriber added in the meantime keeps the
  // element.
  if (subscribers_ == 0 && autoDispose_) container_.scheduleDisposeCheck(id_);
}

void ProviderElementBase::addDependency(std::unique_ptr<ProviderSubscriptionBase> dependency) {
  dependencies_.push_back(std::move(dependency));
}

void ProviderElementBase::addDisposeCallback(std::function<void()> callback) {
  onDispose_.push_back(std::move(callback));
}

void ProviderElementBase::disposeState() {
  auto callbacks = std::move(onDispose_);
  onDispose_.clear();
  for (auto& callback : callbacks) callback();
  auto dependencies = std::move(dependencies_);
  dependencies_.clear();
  for (auto& dependency : dependencies) dependency->close();
  dropState();
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : overrides_(std::move(overrides)) {}

ProviderContainer::~ProviderContainer() {
  *alive_ = false;
  // With alive_ already false, pending microtasks skip; disposing_ stops the subscriptions closed
  // below from scheduling dispose checks.
  disposing_ = true;
  // Dispose in reverse order of creation, so a provider goes before those it was built from.
  while (!order_.empty()) {
    ProviderId id = order_.back();
    order_.pop_back();
    auto it = elements_.find(id);
    if (it == elements_.end()) continue;
    it->second->disposeState();
  }
  elements_.clear();
}

const Override* ProviderContainer::findOverride(const void* origin) const {
  for (const auto& o : overrides_) {
    // The first override with a matching origin wins.
    if (o.origin == origin) return &o;
  }
  return nullptr;
}

ProviderElementBase* ProviderContainer::find(const ProviderId& id) const {
  auto it = elements_.find(id);
  return it == elements_.end() ? nullptr : it->second.get();
}

void ProviderContainer::schedule(std::function<void()> work) {
  auto* runner = ui::TaskRunner::current();
  if (runner == nullptr) {
    work();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  runner->scheduleMicrotask([alive, work = std::move(work)] {
    if (auto a = alive.lock(); a && *a) work();
  });
}

void ProviderContainer::scheduleDisposeCheck(const ProviderId& id) {
  if (disposing_) return;
  schedule([this, id] {
    auto* element = find(id);
    if (element && element->subscriberCount() == 0) disposeElement(id);
  });
}

void ProviderContainer::disposeElement(const ProviderId& id) {
  auto it = elements_.find(id);
  if (it == elements_.end()) return;
  std::unique_ptr<ProviderElementBase> element = std::move(it->second);
  // Removed from the map and from order_ before disposeState, so a read during disposal makes a
  // new element; this one is destroyed when the function returns.
  elements_.erase(it);
  std::erase(order_, id);
  element->disposeState();
}

}  // namespace providers
