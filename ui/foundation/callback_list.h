#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/foundation/subscription.h"

namespace ui {

// An ordered list of callbacks that can be notified together. Safe against the usual hazards of
// notification: a callback may add or remove callbacks (one added during a notification is first
// called by the next one; one removed is not called again), may remove itself while it runs, and
// may even destroy the list's owner, which ends the notification. Handles outlive the list safely.
template <class... Args>
class CallbackList {
 public:
  using Callback = std::function<void(Args...)>;

  CallbackList() : state_(std::make_shared<State>()) {}
  ~CallbackList() { state_->closed = true; }
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;

  // Attaches `callback` until the returned handle goes.
  Subscription add(Callback callback) {
    const std::uint64_t id = state_->nextId++;
    state_->entries.push_back({id, std::make_shared<Callback>(std::move(callback))});
    ++state_->live;
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto state = weak.lock()) state->remove(id);
    });
  }

  // Calls every callback attached when the call starts, in the order they were added.
  void notify(Args... args) {
    std::shared_ptr<State> state = state_;  // survives an owner destroyed by a callback
    const std::size_t count = state->entries.size();
    ++state->depth;
    struct DepthGuard {
      State& state;
      ~DepthGuard() {
        if (--state.depth == 0 && state.dirty) state.compact();
      }
    } guard{*state};
    for (std::size_t i = 0; i < count && !state->closed; ++i) {
      std::shared_ptr<Callback> callback = state->entries[i].callback;
      if (callback) (*callback)(args...);
    }
  }

  bool empty() const { return state_->live == 0; }
  std::size_t size() const { return state_->live; }
  // Detaches every callback; their handles become inert.
  void clear() {
    for (auto& entry : state_->entries) entry.callback.reset();
    state_->live = 0;
    state_->dirty = true;
    if (state_->depth == 0) state_->compact();
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Callback> callback;  // null once removed
  };
  struct State {
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
    std::size_t live = 0;
    int depth = 0;
    bool dirty = false;
    bool closed = false;

    void remove(std::uint64_t id) {
      for (auto& entry : entries) {
        if (entry.id == id && entry.callback) {
          // Released outside the loop: the callback may be the one running now.
          auto released = std::move(entry.callback);
          --live;
          if (depth > 0) {
            dirty = true;
          } else {
            compact();
          }
          return;
        }
      }
    }
    void compact() {
      std::erase_if(entries, [](const Entry& e) { return !e.callback; });
      dirty = false;
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace ui
