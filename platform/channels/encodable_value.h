#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class EncodableValue;

// A list of values, in order.
using EncodableList = std::vector<EncodableValue>;
// A map of values; entries keep the order in which they were written or read.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// A value that the standard message codec carries: null, a flag, a 32- or 64-bit integer, a
// double, UTF-8 text, a typed list (bytes, int32, int64, float32, float64), a list or a map.
class EncodableValue {
 public:
  using Variant =
      std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                   std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                   std::vector<float>, std::vector<double>, EncodableList, EncodableMap>;

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}              // NOLINT: null reads naturally at call sites
  EncodableValue(bool value) : value_(value) {}  // NOLINT
  EncodableValue(std::int32_t value) : value_(value) {}                          // NOLINT
  EncodableValue(std::int64_t value) : value_(value) {}                          // NOLINT
  EncodableValue(double value) : value_(value) {}                                // NOLINT
  EncodableValue(std::string value) : value_(std::move(value)) {}                // NOLINT
  EncodableValue(const char* value) : value_(std::string(value)) {}              // NOLINT
  EncodableValue(std::vector<std::uint8_t> value) : value_(std::move(value)) {}  // NOLINT
  EncodableValue(std::vector<std::int32_t> value) : value_(std::move(value)) {}  // NOLINT
  EncodableValue(std::vector<std::int64_t> value) : value_(std::move(value)) {}  // NOLINT
  EncodableValue(std::vector<float> value) : value_(std::move(value)) {}         // NOLINT
  EncodableValue(std::vector<double> value) : value_(std::move(value)) {}        // NOLINT
  EncodableValue(EncodableList value) : value_(std::move(value)) {}              // NOLINT
  EncodableValue(EncodableMap value) : value_(std::move(value)) {}               // NOLINT

  const Variant& variant() const { return value_; }
  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value_);
  }
  // The held value of type T; throws std::bad_variant_access for another type.
  template <class T>
  const T& get() const {
    return std::get<T>(value_);
  }
  // The held value of type T, or null for another type.
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&value_);
  }

  // Equal when both hold the same type with equal contents (an int32 never equals an int64).
  friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
    return a.value_ == b.value_;
  }

 private:
  Variant value_;
};

// A readable rendering of a value for test output and logs, such as {a: [1, 2.5, null]}.
std::string toDebugString(const EncodableValue& value);

}  // namespace platform
