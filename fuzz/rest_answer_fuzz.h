#pragma once

// What the REST record fuzz targets share: arbitrary bytes read as the body of a service answer,
// the way the HTTP client and a repository read it, then the records made of it checked the way
// the module uses them later.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "module/src/services/rest_envelope.h"
#include "module/src/utils/exception.h"
#include "platform/json/bounded_json.h"

namespace velk_fuzz {

// Decodes `data` as a 200 answer and hands its "result" (null when missing) to `decode`. A body
// that parses as JSON is decoded once by the client first, as for a JSON content type; one that
// does not reaches the envelope as text, as for any other. What a repository turns into its
// Exception (FormatException, TypeError) is expected; anything else escapes to the fuzzer.
template <class Decode>
int decodeAnswer(const std::uint8_t* data, std::size_t size, Decode decode) {
  platform::HttpResponse response{.statusCode = 200,
                                  .body = std::string(reinterpret_cast<const char*>(data), size)};
  try {
    response.json = platform::parseBoundedJson(response.body);
  } catch (const nlohmann::ordered_json::exception&) {
  } catch (const platform::JsonTooDeep&) {
  }
  try {
    velk::RestEnvelope envelope(response);
    if (!envelope.success()) {
      (void)envelope.errorMessage("failed");
      return 0;
    }
    decode(envelope.result());
  } catch (const velk::FormatException&) {
  } catch (const velk::TypeError&) {
  }
  return 0;
}

// What the module does with decoded records must hold for any of them: their text form and hash,
// and their JSON, which decodes to an equal record.
template <class Record>
void checkRecord(const Record& record) {
  (void)record.toString();
  (void)record.hash();
  if (!(Record::fromJson(record.toJson()) == record)) std::abort();
}

template <class Record>
void checkRecords(const std::vector<Record>& records) {
  for (const Record& record : records) checkRecord(record);
}

}  // namespace velk_fuzz
