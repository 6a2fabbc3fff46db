#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "ui/async/future.h"

namespace ui {

// A coroutine that produces a T on the UI thread. It starts at once and runs until its first
// co_await; every await, even of a future that is already complete, continues in a microtask.
// A Task is a Future of its result: await it, or keep it as a Future<T>.
template <class T>
class Task : public Future<T> {
 public:
  struct promise_type;
  Task(Future<T> future) : Future<T>(std::move(future)) {}  // NOLINT: a task is its future
};

namespace detail {

template <class T>
struct TaskPromiseBase {
  Promise<T> promise;
  Task<T> get_return_object() { return Task<T>(promise.future()); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { promise.setError(std::current_exception()); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T> {
  template <class U = T>
  void return_value(U&& value) {
    this->promise.setValue(T(std::forward<U>(value)));
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
  void return_void() { this->promise.setValue(); }
};

}  // namespace detail

template <class T>
struct Task<T>::promise_type : detail::TaskPromise<T> {};

}  // namespace ui
