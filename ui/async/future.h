#pragma once

#include <atomic>
#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ui/async/task_runner.h"

namespace ui {

template <class T>
class Future;
template <class T>
class Promise;

namespace detail {

// What a future holds: its value type, with void stood in for by an empty value.
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// Owns a suspended coroutine until it is resumed once. A coroutine whose awaited future can no
// longer complete is destroyed with the last owner of its resumption, so frames never leak.
class Resumption {
 public:
  explicit Resumption(std::coroutine_handle<> handle) : handle_(handle) {}
  ~Resumption() {
    if (handle_) handle_.destroy();
  }
  Resumption(const Resumption&) = delete;
  Resumption& operator=(const Resumption&) = delete;
  void resume() { std::exchange(handle_, {}).resume(); }

 private:
  std::coroutine_handle<> handle_;
};

// The shared state of one future. Touched only on its runner's thread.
template <class T>
struct FutureState {
  explicit FutureState(TaskRunner* r) : runner(r) {}

  void complete() {
    done = true;
    auto pending = std::move(callbacks);
    callbacks.clear();
    for (auto& callback : pending) runner->scheduleMicrotask(std::move(callback));
  }
  // Callbacks run as microtasks once the state is complete, never during the call that adds them.
  // On a state that nothing can complete any more, the callback is dropped at once.
  void addCallback(std::function<void()> callback) {
    if (abandoned) {
      auto dropped = std::move(callback);  // may release the last owner of this state
      return;
    }
    if (done) {
      runner->scheduleMicrotask(std::move(callback));
    } else {
      callbacks.push_back(std::move(callback));
    }
  }
  // No producer is left: nothing can complete this state. Dropping the waiting callbacks
  // releases the coroutines suspended on it.
  void abandon() {
    if (done) return;
    abandoned = true;
    auto pending = std::move(callbacks);
    callbacks.clear();
  }

  // The value may be moved out to an awaiter only when nothing else can read it afterwards: no
  // other Future handle shares the state and no Promise is left to hand out a new one.
  bool soleReader() const { return handles == 1 && !producing; }

  TaskRunner* runner;
  bool done = false;
  bool abandoned = false;
  // Future handles (including awaiters') on this state. Atomic, like `producing`: a handle may be
  // made or dropped off the runner's thread, where a promise is completed.
  std::atomic<int> handles = 0;
  // Some Promise can still complete this state or make a new Future of it.
  std::atomic<bool> producing = true;
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  std::vector<std::function<void()>> callbacks;
};

template <class T>
struct ProducerToken {
  explicit ProducerToken(std::shared_ptr<FutureState<T>> s) : state(std::move(s)) {}
  ~ProducerToken() {
    auto keep = state;
    keep->producing = false;
    keep->abandon();
  }
  std::shared_ptr<FutureState<T>> state;
};

}  // namespace detail

// A value that arrives later on the UI thread: completed once, with a value or an exception.
// Callbacks and awaiting coroutines always continue in a microtask, never synchronously.
// Copies share one result. Awaiting a future gives a copy of its value, except that awaiting an
// rvalue (`co_await std::move(future)`, or a task's temporary) moves the value out when nothing
// else can read it any more: no other copy of the future exists and no promise can make one.
template <class T>
class Future {
 public:
  using Value = detail::Stored<T>;

  Future() = default;
  Future(const Future& other) : Future(other.state_) {}
  Future(Future&& other) noexcept : state_(std::move(other.state_)) {}
  Future& operator=(const Future& other) {
    Future(other).swap(*this);
    return *this;
  }
  Future& operator=(Future&& other) noexcept {
    Future(std::move(other)).swap(*this);
    return *this;
  }
  ~Future() {
    if (state_) --state_->handles;
  }

  // A future already completed with `value`.
  static Future ready(Value value = Value{});
  // A future already failed with `error`.
  static Future failed(std::exception_ptr error);

  bool valid() const { return state_ != nullptr; }
  // True when both are copies of one future (or both empty).
  bool sameAs(const Future& other) const { return state_ == other.state_; }
  bool isCompleted() const { return state_ && state_->done; }
  bool hasError() const { return isCompleted() && state_->error != nullptr; }
  std::exception_ptr error() const { return isCompleted() ? state_->error : nullptr; }
  // The value of a completed future; rethrows its failure.
  const Value& get() const {
    assert(isCompleted() && "the future has not completed");
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

  // Calls `callback` with this future in a microtask once it has completed.
  void onComplete(std::function<void(const Future&)> callback) const {
    assert(valid());
    Future self = *this;
    state_->addCallback([self, callback = std::move(callback)] { callback(self); });
  }

  // A future of `f(value)`; a failure passes through unchanged, and so does one that f throws.
  template <class F>
  auto then(F f) const -> Future<std::invoke_result_t<F, const Value&>>;

  // Holds a handle of the awaited future while the coroutine waits. A value that cannot be
  // copied is always moved out.
  struct Awaiter {
    Future future;
    bool mayTake;  // awaited as an rvalue
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      auto keep = future.state_;  // the frame that holds this awaiter may go inside addCallback
      auto resumption = std::make_shared<detail::Resumption>(handle);
      keep->addCallback([resumption] { resumption->resume(); });
    }
    T await_resume() {
      detail::FutureState<T>& state = *future.state_;
      if (state.error) std::rethrow_exception(state.error);
      if constexpr (!std::is_void_v<T>) {
        if constexpr (std::is_copy_constructible_v<T>) {
          if (!mayTake || !state.soleReader()) return *state.value;
        }
        return std::move(*state.value);
      }
    }
  };
  Awaiter operator co_await() const& {
    assert(valid() && "awaiting an empty future");
    return Awaiter{*this, false};
  }
  Awaiter operator co_await() && {
    assert(valid() && "awaiting an empty future");
    return Awaiter{std::move(*this), true};
  }

 private:
  friend class Promise<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> s) : state_(std::move(s)) {
    if (state_) ++state_->handles;
  }
  void swap(Future& other) noexcept { state_.swap(other.state_); }
  std::shared_ptr<detail::FutureState<T>> state_;
};

// The producing side of a Future. Copies share one future; it may be completed from any thread
// (off the runner's thread the completion is posted to it). Once every copy is gone without
// completing, the future never completes and the coroutines waiting on it are released.
template <class T>
class Promise {
 public:
  using Value = detail::Stored<T>;

  // A promise on the runner bound to this thread.
  Promise() : Promise(currentRunner()) {}
  explicit Promise(TaskRunner& runner)
      : token_(std::make_shared<detail::ProducerToken<T>>(
            std::make_shared<detail::FutureState<T>>(&runner))) {}

  Future<T> future() const { return Future<T>(token_->state); }
  bool isCompleted() const { return token_->state->done; }

  void setValue(Value value = Value{}) const {
    auto state = token_->state;
    if (!state->runner->isRunnerThread()) {
      auto boxed = std::make_shared<Value>(std::move(value));
      auto token = token_;
      state->runner->post([token, boxed] { Promise(token).setValue(std::move(*boxed)); });
      return;
    }
    if (state->done) return;
    state->value.emplace(std::move(value));
    state->complete();
  }

  void setError(std::exception_ptr error) const {
    assert(error && "a failure needs an exception");
    auto state = token_->state;
    if (!state->runner->isRunnerThread()) {
      auto token = token_;
      state->runner->post([token, error] { Promise(token).setError(error); });
      return;
    }
    if (state->done) return;
    state->error = std::move(error);
    state->complete();
  }

 private:
  static TaskRunner& currentRunner() {
    assert(TaskRunner::current() && "a promise needs a task runner on this thread");
    return *TaskRunner::current();
  }
  explicit Promise(std::shared_ptr<detail::ProducerToken<T>> token) : token_(std::move(token)) {}
  std::shared_ptr<detail::ProducerToken<T>> token_;
};

template <class T>
Future<T> Future<T>::ready(Value value) {
  Promise<T> promise;
  promise.setValue(std::move(value));
  return promise.future();
}

template <class T>
Future<T> Future<T>::failed(std::exception_ptr error) {
  Promise<T> promise;
  promise.setError(std::move(error));
  return promise.future();
}

template <class T>
template <class F>
auto Future<T>::then(F f) const -> Future<std::invoke_result_t<F, const Value&>> {
  using U = std::invoke_result_t<F, const Value&>;
  Promise<U> promise(*state_->runner);
  onComplete([promise, f = std::move(f)](const Future& done) mutable {
    if (done.hasError()) {
      promise.setError(done.error());
      return;
    }
    try {
      if constexpr (std::is_void_v<U>) {
        f(done.get());
        promise.setValue();
      } else {
        promise.setValue(f(done.get()));
      }
    } catch (...) {
      promise.setError(std::current_exception());
    }
  });
  return promise.future();
}

// A future that completes after `delay` on the current runner's clock.
inline Future<void> delay(Duration delay) {
  Promise<void> promise;
  TaskRunner::current()->startTimer(delay, [promise] { promise.setValue(); });
  return promise.future();
}

}  // namespace ui
