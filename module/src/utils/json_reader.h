#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "module/src/utils/date_time.h"
#include "module/src/utils/exception.h"

namespace velk {

using Json = nlohmann::ordered_json;

// The name of a JSON value's kind in type errors: "int", "double", "String", "bool", "Null",
// "List<dynamic>" or "Map<String, dynamic>". A number written with a fraction or an exponent is a
// "double" even when its value is whole, and so is an integer beyond 64 signed bits.
std::string jsonKindName(const Json& value);

// Reads the keys of one JSON object strictly, one at a time, as a record's decoding asks for
// them: a required key that is missing, null or of another kind throws TypeError; an optional key
// that is missing or null gives nullopt and one of another kind throws TypeError. Keys nobody asks
// for are ignored.
class JsonReader {
 public:
  // Throws TypeError when `json` is not an object; `name` names it in that error.
  explicit JsonReader(const Json& json, const char* name = "json");

  std::int64_t requireInt(const char* key) const;
  std::string requireString(const char* key) const;
  bool requireBool(const char* key) const;
  // A date text by DateTime::parse; its FormatException reaches the caller unchanged.
  DateTime requireDate(const char* key) const;
  std::vector<std::string> requireStringList(const char* key) const;
  // Every element an object, decoded in order by Record::fromJson; the first failure wins.
  template <class Record>
  std::vector<Record> requireRecordList(const char* key) const {
    return recordList<Record>(key, require(key, Kind::list));
  }

  std::optional<std::string> optionalString(const char* key) const;
  std::optional<bool> optionalBool(const char* key) const;
  std::optional<std::vector<std::string>> optionalStringList(const char* key) const;
  template <class Record>
  std::optional<std::vector<Record>> optionalRecordList(const char* key) const {
    const Json* list = optional(key, Kind::list);
    if (!list) return std::nullopt;
    return recordList<Record>(key, *list);
  }

 private:
  enum class Kind { integer, string, boolean, list };

  // The value under `key`, or nullptr when it is missing or null.
  const Json* find(const char* key) const;
  // The value under `key` if it is of `kind`; throws TypeError otherwise.
  const Json& require(const char* key, Kind kind) const;
  // The value under `key` if it is of `kind`, nullptr if missing or null; throws TypeError
  // otherwise.
  const Json* optional(const char* key, Kind kind) const;
  std::vector<std::string> stringList(const char* key, const Json& list) const;
  // Throws the TypeError for an element of a list that is not a JSON object.
  [[noreturn]] static void elementNotObject(const char* key, std::size_t index,
                                            const Json& element);

  template <class Record>
  std::vector<Record> recordList(const char* key, const Json& list) const {
    std::vector<Record> records;
    records.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& element = list[i];
      if (!element.is_object()) elementNotObject(key, i, element);
      records.push_back(Record::fromJson(element));
    }
    return records;
  }

  const Json& object_;
};

}  // namespace velk
