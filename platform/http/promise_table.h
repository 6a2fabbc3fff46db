#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

#include "ui/async/future.h"

namespace platform {

// What a worker hands back: a value or the failure that stands for it.
template <class T>
using Outcome = std::variant<T, std::exception_ptr>;

// The promises of work in flight, kept on the UI thread under a key. Workers never touch a
// promise: they post their outcome (postOutcome), and the task finds the promise here. Once the
// table is gone, outcomes that still arrive find nothing, and the futures never complete.
template <class Key, class T>
class PromiseTable {
 public:
  void add(Key key, ui::Promise<T> promise) {
    promises_.emplace(std::move(key), std::move(promise));
  }

  // The future of the work under `key`, if it is still in flight.
  std::optional<ui::Future<T>> find(const Key& key) const {
    auto it = promises_.find(key);
    if (it == promises_.end()) return std::nullopt;
    return it->second.future();
  }

  // Completes and forgets the promise under `key`, if there is one.
  void complete(const Key& key, Outcome<T> outcome) {
    auto it = promises_.find(key);
    if (it == promises_.end()) return;
    auto promise = std::move(it->second);
    promises_.erase(it);
    if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
      promise.setError(*error);
    } else {
      promise.setValue(std::move(std::get<T>(outcome)));
    }
  }

 private:
  std::unordered_map<Key, ui::Promise<T>> promises_;
};

// From a worker thread: completes the promise under `key` in `table` with `outcome`, as a task
// on `runner`, if the table still exists by then.
template <class Key, class T>
void postOutcome(ui::TaskRunner& runner, std::weak_ptr<PromiseTable<Key, T>> table, Key key,
                 Outcome<T> outcome) {
  auto boxed = std::make_shared<Outcome<T>>(std::move(outcome));
  runner.post([table = std::move(table), key = std::move(key), boxed] {
    if (auto live = table.lock()) live->complete(key, std::move(*boxed));
  });
}

}  // namespace platform
