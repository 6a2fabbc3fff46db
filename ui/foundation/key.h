#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ui {

// Identifies a widget among its siblings. Keys are immutable and shared through KeyPtr; two keys
// are equal when they have the same concrete type (ValueKey<int>, ObjectKey, ...) and equal
// values. A null KeyPtr is "no key".
class Key {
 public:
  virtual ~Key() = default;

  // Value equality; `other` always has this key's concrete type.
  virtual bool equalsSameType(const Key& other) const = 0;
  virtual std::size_t hashValue() const = 0;
  virtual std::string toString() const = 0;

  friend bool operator==(const Key& a, const Key& b) {
    return &a == &b || (typeid(a) == typeid(b) && a.equalsSameType(b));
  }
  std::size_t hash() const { return hashValue() ^ (typeid(*this).hash_code() * 31); }

 protected:
  Key() = default;
};

using KeyPtr = std::shared_ptr<const Key>;

// Equality of optional keys: both null, or equal keys.
inline bool keysEqual(const KeyPtr& a, const KeyPtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

// Hash and equality functors for unordered containers keyed by KeyPtr.
struct KeyPtrHash {
  std::size_t operator()(const KeyPtr& key) const { return key ? key->hash() : 0; }
};
struct KeyPtrEqual {
  bool operator()(const KeyPtr& a, const KeyPtr& b) const { return keysEqual(a, b); }
};

inline std::ostream& operator<<(std::ostream& os, const Key& key) { return os << key.toString(); }

// A key that is unique among the children of one parent only.
class LocalKey : public Key {};

namespace detail {
template <class T>
std::string keyValueText(const T& value) {
  if constexpr (requires(std::ostream & os) { os << value; }) {
    std::ostringstream os;
    os << value;
    return os.str();
  } else {
    return "?";
  }
}
}  // namespace detail

// A key equal to every other ValueKey<T> holding an equal value.
template <class T>
class ValueKey : public LocalKey {
 public:
  explicit ValueKey(T value) : value_(std::move(value)) {}
  // A shared key: `.key = ValueKey<int>::make(3)`.
  static KeyPtr make(T value) { return std::make_shared<const ValueKey>(std::move(value)); }

  const T& value() const { return value_; }

  bool equalsSameType(const Key& other) const override {
    return value_ == static_cast<const ValueKey&>(other).value_;
  }
  std::size_t hashValue() const override { return std::hash<T>{}(value_); }
  std::string toString() const override { return "[<" + detail::keyValueText(value_) + ">]"; }

 private:
  T value_;
};

// A shared ValueKey of `value`; text literals make ValueKey<std::string>.
template <class T>
KeyPtr valueKey(T value) {
  if constexpr (std::is_convertible_v<T, const char*>) {
    return ValueKey<std::string>::make(std::string(value));
  } else {
    return ValueKey<T>::make(std::move(value));
  }
}

// A key equal only to keys made with the same object (compared by address).
class ObjectKey : public LocalKey {
 public:
  explicit ObjectKey(const void* object) : object_(object) {}
  static KeyPtr make(const void* object) { return std::make_shared<const ObjectKey>(object); }

  const void* object() const { return object_; }

  bool equalsSameType(const Key& other) const override {
    return object_ == static_cast<const ObjectKey&>(other).object_;
  }
  std::size_t hashValue() const override { return std::hash<const void*>{}(object_); }
  std::string toString() const override {
    std::ostringstream os;
    os << "[" << object_ << "]";
    return os.str();
  }

 private:
  const void* object_;
};

// A key equal only to itself.
class UniqueKey : public LocalKey {
 public:
  static KeyPtr make() { return std::make_shared<const UniqueKey>(); }

  bool equalsSameType(const Key& other) const override { return this == &other; }
  std::size_t hashValue() const override { return std::hash<const void*>{}(this); }
  std::string toString() const override { return "[#unique]"; }
};

}  // namespace ui

template <>
struct std::hash<ui::Key> {
  std::size_t operator()(const ui::Key& key) const { return key.hash(); }
};
