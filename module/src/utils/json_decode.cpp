#include "module/src/utils/json_decode.h"

#include "platform/json/bounded_json.h"

namespace velk {

Json jsonDecode(const std::string& text) {
  try {
    return platform::parseBoundedJson(text);
  } catch (const platform::JsonTooDeep& e) {
    throw FormatException(e.what(), text, e.offset());
  } catch (const Json::parse_error& e) {
    // The parser counts bytes from 1 and stops one past the end on truncated input.
    if (e.byte > text.size()) throw FormatException("Unexpected end of input", text, text.size());
    throw FormatException("Unexpected character", text, e.byte > 0 ? e.byte - 1 : 0);
  } catch (const Json::out_of_range&) {
    // A number beyond the double range, such as 1e999: the parser refuses it.
    throw FormatException("Number out of range", text);
  }
}

}  // namespace velk
