#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "providers/type_name.h"
#include "ui/async/task.h"

namespace providers {

// A value that is loading, holds data, or holds an error with its stack text.
template <class T>
class AsyncValue {
 public:
  // What the data is held as: void data is an empty value whose text form is "null".
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  static AsyncValue loading() { return AsyncValue(Kind::loading); }
  static AsyncValue data(Stored value = Stored{}) {
    AsyncValue v(Kind::data);
    v.value_.emplace(std::move(value));
    return v;
  }
  static AsyncValue error(std::exception_ptr error, std::string stackTrace = {}) {
    AsyncValue v(Kind::error);
    v.error_ = std::move(error);
    v.stackTrace_ = std::move(stackTrace);
    return v;
  }

  // Awaits `body` and turns its result into data, or its failure into an error; never throws.
  template <class F>
  static ui::Task<AsyncValue> guard(F body) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await body();
        co_return AsyncValue::data();
      } else {
        T value = co_await body();
        co_return AsyncValue::data(std::move(value));
      }
    } catch (...) {
      co_return AsyncValue::error(std::current_exception());
    }
  }

  bool isLoading() const { return kind_ == Kind::loading; }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return error_ != nullptr; }
  const Stored* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  // The data; rethrows the error; fails with a StateError-like exception while loading.
  const Stored& requireValue() const {
    if (error_) std::rethrow_exception(error_);
    if (!value_)
      throw std::logic_error("Bad state: Tried to call `requireValue` on a loading value");
    return *value_;
  }
  std::exception_ptr errorOrNull() const { return error_; }
  const std::string& stackTrace() const { return stackTrace_; }

  // One builder per state.
  template <class D, class E, class L>
  auto when(D&& data, E&& error, L&& loading) const {
    switch (kind_) {
      case Kind::data:
        return data(*value_);
      case Kind::error:
        return error(error_, stackTrace_);
      case Kind::loading:
        break;
    }
    return loading();
  }

  bool operator==(const AsyncValue& other) const {
    return kind_ == other.kind_ && error_ == other.error_ && stackTrace_ == other.stackTrace_ &&
           value_ == other.value_;
  }

  // "AsyncData<T>(value: …)", "AsyncLoading<T>()", "AsyncError<T>(error: …, stackTrace: …)".
  std::string toString() const {
    std::string name = kind_ == Kind::data    ? "AsyncData"
                       : kind_ == Kind::error ? "AsyncError"
                                              : "AsyncLoading";
    std::string parts;
    if (value_) {
      if constexpr (std::is_void_v<T>) {
        parts = "value: null";
      } else {
        parts = "value: " + textOf(*value_);
      }
    }
    if (error_) {
      parts = "error: " + errorText(error_) + ", stackTrace: " + stackTrace_;
    }
    return name + "<" + typeName<T>() + ">(" + parts + ")";
  }
  friend std::ostream& operator<<(std::ostream& os, const AsyncValue& v) {
    return os << v.toString();
  }

 private:
  enum class Kind { loading, data, error };
  explicit AsyncValue(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::optional<Stored> value_;
  std::exception_ptr error_;
  std::string stackTrace_;
};

template <class T>
struct TypeName<AsyncValue<T>> {
  static std::string get() { return "AsyncValue<" + typeName<T>() + ">"; }
};

}  // namespace providers
