#pragma once

#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velk {

template <class T>
concept HasToString = requires(const T& value) {
  { value.toString() } -> std::convertible_to<std::string>;
};

// Appends the text form of one value: texts as they are, flags as true or false, integers in
// decimal, an absent value as null, a list as "[a, b]", anything else by its own toString().
template <class T>
void appendText(std::string& out, const T& value);
template <class T>
void appendText(std::string& out, const std::optional<T>& value);

template <class T>
void appendText(std::string& out, const std::optional<T>& value) {
  if (value) {
    appendText(out, *value);
  } else {
    out += "null";
  }
}

template <class T>
void appendText(std::string& out, const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(value);
  } else if constexpr (HasToString<T>) {
    out += value.toString();
  } else if constexpr (std::ranges::range<const T>) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ", ";
      first = false;
      appendText(out, element);
    }
    out += ']';
  } else {
    static_assert(HasToString<T>, "a value needs a text form");
  }
}

// Builds a record's text form: "Type(name: value, name: value)".
class RecordText {
 public:
  explicit RecordText(std::string_view typeName) : text_(typeName) { text_ += '('; }

  template <class T>
  RecordText& field(std::string_view name, const T& value) {
    if (!first_) text_ += ", ";
    first_ = false;
    text_ += name;
    text_ += ": ";
    appendText(text_, value);
    return *this;
  }

  // The finished text; the builder is spent afterwards.
  std::string str() {
    text_ += ')';
    return std::move(text_);
  }

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace velk
