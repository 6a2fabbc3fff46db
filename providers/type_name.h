#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace providers {

// The name a value's type goes by in text forms such as "AsyncData<bool>(value: true)".
// A type names itself with `static std::string typeName()`; the common types are named here.
template <class T, class = void>
struct TypeName {
  static std::string get() { return "Object"; }
};
template <class T>
struct TypeName<T, std::void_t<decltype(T::typeName())>> {
  static std::string get() { return T::typeName(); }
};
template <>
struct TypeName<int> {
  static std::string get() { return "int"; }
};
template <>
struct TypeName<long> {
  static std::string get() { return "int"; }
};
template <>
struct TypeName<long long> {
  static std::string get() { return "int"; }
};
template <>
struct TypeName<double> {
  static std::string get() { return "double"; }
};
template <>
struct TypeName<bool> {
  static std::string get() { return "bool"; }
};
template <>
struct TypeName<std::string> {
  static std::string get() { return "String"; }
};
template <>
struct TypeName<void> {
  static std::string get() { return "void"; }
};
template <class T>
struct TypeName<std::vector<T>> {
  static std::string get() { return "List<" + TypeName<T>::get() + ">"; }
};
template <class T>
struct TypeName<std::optional<T>> {
  static std::string get() { return TypeName<T>::get() + "?"; }
};
template <class T>
struct TypeName<std::shared_ptr<T>> {
  static std::string get() { return TypeName<std::remove_const_t<T>>::get(); }
};

template <class T>
std::string typeName() {
  return TypeName<T>::get();
}

template <class T, class = void>
struct IsStreamable : std::false_type {};
template <class T>
struct IsStreamable<
    T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// A value's text form: its operator<< where it has one, "Instance of 'T'" otherwise.
template <class T>
std::string textOf(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (IsStreamable<T>::value) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return "Instance of '" + typeName<T>() + "'";
  }
}

template <class T>
std::string textOf(const std::vector<T>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += textOf(values[i]);
  }
  return out + "]";
}

// The text form of a failure: what() of a standard exception; "Instance of 'Object'" otherwise.
std::string errorText(const std::exception_ptr& error);

}  // namespace providers
