#include "module/src/utils/json_text_form.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace velk {
namespace {

void appendScalar(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      out += jsonKindName(value) == "int" ? std::to_string(value.get<std::int64_t>())
                                          : doubleText(value.get<double>());
      return;
    case Json::value_t::number_float:
      out += doubleText(value.get<double>());
      return;
    default:
      out += "null";
      return;
  }
}

}  // namespace

std::string jsonTextForm(const Json& value) {
  // Walks the value with a stack of its open lists and objects rather than by recursion, so a
  // deeply nested value costs memory, not the thread's stack.
  struct Open {
    const Json* node;
    Json::const_iterator next;
    bool first = true;
  };
  std::string out;
  std::vector<Open> open;
  auto start = [&out, &open](const Json& v) {
    if (v.is_object() || v.is_array()) {
      out += v.is_object() ? '{' : '[';
      open.push_back({&v, v.cbegin()});
    } else {
      appendScalar(out, v);
    }
  };
  start(value);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.node->cend()) {
      out += top.node->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (!top.first) out += ", ";
    top.first = false;
    if (top.node->is_object()) {
      out += top.next.key();
      out += ": ";
    }
    const Json& element = *top.next;
    ++top.next;
    start(element);  // may grow the stack: `top` is not used after this
  }
  return out;
}

std::string doubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // 1. The shortest digits that read back as the value, and the power of ten of the first one.
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return "NaN";
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  const bool negative = text.front() == '-';
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  const int exponent = std::atoi(text.data() + e + 1);

  // 2. Plain notation between 1e-6 and 1e21, exponential notation outside.
  std::string out = negative ? "-" : "";
  const int length = static_cast<int>(digits.size());
  if (exponent >= -6 && exponent < 21) {
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
      out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= length) {
      out += digits + std::string(static_cast<std::size_t>(point - length), '0') + ".0";
    } else {
      out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
             digits.substr(static_cast<std::size_t>(point));
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (length > 1) out += "." + digits.substr(1);
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exponent));
  return out;
}

}  // namespace velk
