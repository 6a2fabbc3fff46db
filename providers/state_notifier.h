#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace providers {

// Holds one immutable state object and tells its listeners of every new one it is given, even
// one equal to the old. After dispose() new states are ignored: work that finishes after its
// screen has gone changes nothing.
template <class T>
class StateNotifier : public std::enable_shared_from_this<StateNotifier<T>> {
 public:
  using Listener = std::function<void(const T&)>;

  explicit StateNotifier(T initial) : state_(std::move(initial)) {}
  virtual ~StateNotifier() = default;
  StateNotifier(const StateNotifier&) = delete;
  StateNotifier& operator=(const StateNotifier&) = delete;

  const T& state() const { return state_; }
  void setState(T next) {
    if (!mounted_) return;
    state_ = std::move(next);
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> snapshot(listeners_.begin(),
                                                                              listeners_.end());
    for (auto& [id, listener] : snapshot) {
      if (listeners_.count(id)) (*listener)(state_);
    }
  }
  bool mounted() const { return mounted_; }
  virtual void dispose() {
    mounted_ = false;
    listeners_.clear();
  }

  // Registers a listener without calling it; returns the id to remove it with.
  std::uint64_t addListener(Listener listener) {
    std::uint64_t id = nextId_++;
    listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
  }
  void removeListener(std::uint64_t id) { listeners_.erase(id); }

 protected:
  // A strong reference to this notifier as its own type, for work that must keep it alive.
  template <class Self>
  std::shared_ptr<Self> selfAs() {
    return std::static_pointer_cast<Self>(this->shared_from_this());
  }

 private:
  T state_;
  bool mounted_ = true;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
};

}  // namespace providers
