#pragma once

#include <string>
#include <vector>

#include "module/src/utils/json_reader.h"
#include "platform/http/http_client.h"

namespace velk {

// The JSON object of a REST answer: {"success": bool, "result": ..., "error_message": text}.
// Decodes the response's text form; text that is not JSON throws FormatException, a value that
// is not an object or a "success" that is not a boolean throws TypeError.
class RestEnvelope {
 public:
  explicit RestEnvelope(const platform::HttpResponse& response);

  bool success() const { return success_; }
  // "result", or nullptr when it is missing or null.
  const Json* result() const;
  // "error_message" when present and not null (a non-text value by its text form, such as
  // "{a: [1, x]}"), else `fallback`.
  std::string errorMessage(const std::string& fallback) const;

 private:
  Json root_;
  bool success_ = false;
};

// "result" as a list of records: a JSON array whose elements are objects, each decoded in order
// by Record::fromJson. Anything else throws TypeError; the first bad element fails the list.
template <class Record>
std::vector<Record> recordListOf(const Json* result) {
  if (result == nullptr || !result->is_array()) {
    throw TypeError::mismatch(result ? jsonKindName(*result) : "Null", "List<dynamic>", "result");
  }
  std::vector<Record> records;
  records.reserve(result->size());
  for (const Json& element : *result) {
    if (!element.is_object()) {
      throw TypeError::mismatch(jsonKindName(element), "Map<String, dynamic>", "result");
    }
    records.push_back(Record::fromJson(element));
  }
  return records;
}

}  // namespace velk
