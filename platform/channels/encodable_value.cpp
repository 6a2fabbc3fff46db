/*
 * Renders a value as text by visiting its variant recursively. Strings print bare, without quotes;
 * maps print as {key: value} pairs in stored order; typed lists and plain lists print inside
 * square brackets.
 */
#include "platform/channels/encodable_value.h"

#include <sstream>
#include <type_traits>

namespace platform {
namespace {

// Declared ahead so that renderList can recurse into nested lists.
void render(std::ostringstream& out, const EncodableValue& value);

template <class List>
void renderList(std::ostringstream& out, const List& list) {
  out << '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out << ", ";
    if constexpr (std::is_same_v<List, EncodableList>) {
      render(out, list[i]);
    } else {
      // Unary plus promotes uint8 elements to int, so a byte list prints as [1, 2] rather than as
      // characters.
      out << +list[i];
    }
  }
  out << ']';
}

void render(std::ostringstream& out, const EncodableValue& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out << "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::string>) {
          out << v;
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          out << '{';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out << ", ";
            render(out, v[i].first);
            out << ": ";
            render(out, v[i].second);
          }
          out << '}';
        } else if constexpr (std::is_arithmetic_v<T>) {
          // Integers and doubles go straight to the stream; bool is arithmetic too, but it was
          // matched earlier so it prints as a word.
          out << v;
        } else {
          renderList(out, v);
        }
      },
      value.variant());
}

}  // namespace

std::string toDebugString(const EncodableValue& value) {
  std::ostringstream out;
  render(out, value);
  return out.str();
}

}  // namespace platform
