#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace ui {

// The interactive states a material control can be in at once.
enum class MaterialState { hovered, focused, pressed, dragged, selected, disabled, error };

// A set of MaterialStates.
class MaterialStates {
 public:
  MaterialStates() = default;
  MaterialStates(std::initializer_list<MaterialState> states) {
    for (MaterialState s : states) add(s);
  }
  bool contains(MaterialState s) const { return (bits_ & bit(s)) != 0; }
  void add(MaterialState s) { bits_ |= bit(s); }
  void remove(MaterialState s) { bits_ &= ~bit(s); }
  bool empty() const { return bits_ == 0; }
  bool operator==(const MaterialStates&) const = default;

 private:
  static unsigned bit(MaterialState s) { return 1u << unsigned(s); }
  unsigned bits_ = 0;
};

// A value that depends on the control's states. Unset by default; a set property may still
// resolve to nothing for some states, which lets the next style in line decide.
template <class T>
class MaterialStateProperty {
 public:
  using Resolver = std::function<std::optional<T>(const MaterialStates&)>;

  MaterialStateProperty() = default;
  // The same value in every state.
  MaterialStateProperty(T value)  // NOLINT(google-explicit-constructor): reads like a value
      : resolver_([value = std::move(value)](const MaterialStates&) { return value; }) {}
  static MaterialStateProperty all(T value) { return MaterialStateProperty(std::move(value)); }
  static MaterialStateProperty resolveWith(Resolver resolver) {
    MaterialStateProperty p;
    p.resolver_ = std::move(resolver);
    return p;
  }

  bool isSet() const { return static_cast<bool>(resolver_); }
  std::optional<T> resolve(const MaterialStates& states) const {
    return resolver_ ? resolver_(states) : std::nullopt;
  }

 private:
  Resolver resolver_;
};

}  // namespace ui
