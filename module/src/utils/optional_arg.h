#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace velk {

// A copy-with argument for an optional field, telling apart "not named" (keep the field) from
// "named without a value" (make the field absent):
//   record.copyWith({})                          keeps the field
//   record.copyWith({.field = std::nullopt})     makes it absent
//   record.copyWith({.field = "text"})           sets it
template <class T>
class OptionalArg {
 public:
  OptionalArg() = default;
  OptionalArg(std::nullopt_t) : named_(true) {}  // NOLINT: implicit by design
  OptionalArg(std::optional<T> value) : named_(true), value_(std::move(value)) {}  // NOLINT
  template <class U>
  requires std::constructible_from<T, U&&> &&(!std::same_as<std::remove_cvref_t<U>, OptionalArg>)&&(
      !std::same_as<std::remove_cvref_t<U>, std::nullopt_t>)&&(!std::same_as<std::remove_cvref_t<U>,
                                                                             std::optional<T>>)
      OptionalArg(U&& value)
      : named_(true), value_(T(std::forward<U>(value))) {}  // NOLINT

  bool named() const { return named_; }
  // The field's new value: the given one when named, `current` otherwise.
  std::optional<T> applyTo(const std::optional<T>& current) const {
    return named_ ? value_ : current;
  }

 private:
  bool named_ = false;
  std::optional<T> value_;
};

}  // namespace velk
