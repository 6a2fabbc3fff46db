#pragma once

#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A failure of the box store: a box file that cannot be read, a misused adapter or box.
class BoxError : public std::runtime_error {
 public:
  explicit BoxError(const std::string& message) : std::runtime_error(message) {}
};

// A key of a box: a text of at most 255 UTF-8 bytes or an unsigned 32-bit number.
using BoxKey = std::variant<std::uint32_t, std::string>;

// A record written by a registered adapter: its type id (0 to 223) and the value itself.
struct BoxRecord {
  int typeId = 0;
  std::any value;
};

// A point in time as milliseconds since the Unix epoch (within ±8.64e15), stored with its zone
// (type code 18: UTC or local time) or without one (code 16, which reads as local time).
struct BoxDateTime {
  enum class Zone { unstated, local, utc };
  std::int64_t millisecondsSinceEpoch = 0;
  Zone zone = Zone::unstated;
  friend bool operator==(const BoxDateTime&, const BoxDateTime&) = default;
};

// An integer of any size (type code 17) as its decimal text: an optional sign, then digits.
struct BoxBigInt {
  std::string text;
  friend bool operator==(const BoxBigInt&, const BoxBigInt&) = default;
};

// Records of another box by reference (type code 12, the format's HiveList): that box's name
// (ASCII) and the records' keys.
struct BoxKeyList {
  std::string boxName;
  std::vector<BoxKey> keys;
  friend bool operator==(const BoxKeyList&, const BoxKeyList&) = default;
};

class BoxValue;
using BoxList = std::vector<BoxValue>;
using BoxMap = std::vector<std::pair<BoxValue, BoxValue>>;

// A value stored in a box: null, an integer, a double, a flag, a text, bytes, a list, a map, a
// record of a registered adapter, a point in time, a big integer or a list of keys of another
// box.
class BoxValue {
 public:
  using Variant = std::variant<std::monostate, std::int64_t, double, bool, std::string,
                               std::vector<std::uint8_t>, BoxList, BoxMap, BoxRecord, BoxDateTime,
                               BoxBigInt, BoxKeyList>;

  BoxValue() = default;
  BoxValue(std::nullptr_t) {}                                              // NOLINT
  BoxValue(std::int64_t value) : value_(value) {}                          // NOLINT
  BoxValue(int value) : value_(std::int64_t{value}) {}                     // NOLINT
  BoxValue(double value) : value_(value) {}                                // NOLINT
  BoxValue(bool value) : value_(value) {}                                  // NOLINT
  BoxValue(std::string value) : value_(std::move(value)) {}                // NOLINT
  BoxValue(const char* value) : value_(std::string(value)) {}              // NOLINT
  BoxValue(std::vector<std::uint8_t> value) : value_(std::move(value)) {}  // NOLINT
  BoxValue(BoxList value) : value_(std::move(value)) {}                    // NOLINT
  BoxValue(BoxMap value) : value_(std::move(value)) {}                     // NOLINT
  BoxValue(BoxRecord value) : value_(std::move(value)) {}                  // NOLINT
  BoxValue(BoxDateTime value) : value_(value) {}                           // NOLINT
  BoxValue(BoxBigInt value) : value_(std::move(value)) {}                  // NOLINT
  BoxValue(BoxKeyList value) : value_(std::move(value)) {}                 // NOLINT

  const Variant& variant() const { return value_; }
  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value_);
  }
  template <class T>
  const T& get() const {
    return std::get<T>(value_);
  }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&value_);
  }

 private:
  Variant value_;
};

}  // namespace platform
