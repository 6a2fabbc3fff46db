/*
 * Gives checked access to the fields of a JSON object. Type names in the style of "int", "String"
 * and "Map<String, dynamic>" are used in every TypeError. Each typed accessor goes through
 * require, or through optional, which calls require; both look keys up with find, which treats an
 * explicit null like a missing key. String lists are checked element by element and name the
 * failing element as key[index].
 */
#include "module/src/utils/json_reader.h"

#include <limits>

namespace velk {
namespace {

// An integer held as unsigned counts as int only up to the int64 maximum, so 9223372036854775808
// is named "double" and fails an integer check.
bool isInt(const Json& value) {
  return value.is_number_integer() &&
         (!value.is_number_unsigned() ||
          value.get<std::uint64_t>() <=
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

// Any JSON type not listed, such as binary, falls to "Object".
std::string jsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "Null";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return isInt(value) ? "int" : "double";
    case Json::value_t::number_float:
      return "double";
    case Json::value_t::string:
      return "String";
    case Json::value_t::array:
      return "List<dynamic>";
    case Json::value_t::object:
      return "Map<String, dynamic>";
    default:
      return "Object";
  }
}

// Anything but an object is refused at once, so every later lookup can assume object_ is an
// object.
JsonReader::JsonReader(const Json& json, const char* name) : object_(json) {
  if (!json.is_object())
    throw TypeError::mismatch(jsonKindName(json), "Map<String, dynamic>", name);
}

// Returning nullptr for both a missing key and a null value makes require report "Null" for
// either.
const Json* JsonReader::find(const char* key) const {
  const auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

namespace {

// Both tables are indexed by static_cast<int>(kind), so their order must match Kind: integer,
// string, boolean, list.
const char* nameOf(int kind, bool optional) {
  static const char* const kNames[] = {"int", "String", "bool", "List<dynamic>"};
  static const char* const kOptionalNames[] = {"int?", "String?", "bool?", "List<dynamic>?"};
  return optional ? kOptionalNames[kind] : kNames[kind];
}

}  // namespace

const Json& JsonReader::require(const char* key, Kind kind) const {
  const Json* value = find(key);
  bool matches = false;
  if (value) {
    switch (kind) {
      case Kind::integer:
        matches = isInt(*value);
        break;
      case Kind::string:
        matches = value->is_string();
        break;
      case Kind::boolean:
        matches = value->is_boolean();
        break;
      case Kind::list:
        matches = value->is_array();
        break;
    }
  }
  // matches stays false when value is null, so the dereference below is reached only for a present
  // value of the right kind.
  if (!matches) {
    throw TypeError::mismatch(value ? jsonKindName(*value) : "Null",
                              nameOf(static_cast<int>(kind), false), key);
  }
  return *value;
}

// An absent or null key is not an error here; a present value of the wrong kind is rethrown with
// the optional name, e.g. {"id":"x"} gives "type 'String' is not a subtype of type 'int?' of
// 'id'".
const Json* JsonReader::optional(const char* key, Kind kind) const {
  const Json* value = find(key);
  if (!value) return nullptr;
  try {
    return &require(key, kind);
  } catch (const TypeError&) {
    throw TypeError::mismatch(jsonKindName(*value), nameOf(static_cast<int>(kind), true), key);
  }
}

std::int64_t JsonReader::requireInt(const char* key) const {
  // isInt has already checked the range, so the conversion cannot overflow.
  return require(key, Kind::integer).get<std::int64_t>();
}

std::string JsonReader::requireString(const char* key) const {
  return require(key, Kind::string).get_ref<const std::string&>();
}

bool JsonReader::requireBool(const char* key) const {
  return require(key, Kind::boolean).get<bool>();
}

DateTime JsonReader::requireDate(const char* key) const {
  // A string that is not an ISO-8601 date makes DateTime::parse throw FormatException, which is
  // passed on.
  return DateTime::parse(require(key, Kind::string).get_ref<const std::string&>());
}

std::vector<std::string> JsonReader::requireStringList(const char* key) const {
  return stringList(key, require(key, Kind::list));
}

std::optional<std::string> JsonReader::optionalString(const char* key) const {
  const Json* value = optional(key, Kind::string);
  if (!value) return std::nullopt;
  return value->get_ref<const std::string&>();
}

std::optional<bool> JsonReader::optionalBool(const char* key) const {
  const Json* value = optional(key, Kind::boolean);
  if (!value) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::vector<std::string>> JsonReader::optionalStringList(const char* key) const {
  const Json* list = optional(key, Kind::list);
  if (!list) return std::nullopt;
  return stringList(key, *list);
}

// Each element must be a string; the first one that is not names its position, e.g. "tags[2]".
std::vector<std::string> JsonReader::stringList(const char* key, const Json& list) const {
  std::vector<std::string> texts;
  texts.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& element = list[i];
    if (!element.is_string()) {
      throw TypeError::mismatch(jsonKindName(element), "String",
                                std::string(key) + "[" + std::to_string(i) + "]");
    }
    texts.push_back(element.get_ref<const std::string&>());
  }
  return texts;
}

// Always throws, naming the element the same way stringList does.
void JsonReader::elementNotObject(const char* key, std::size_t index, const Json& element) {
  throw TypeError::mismatch(jsonKindName(element), "Map<String, dynamic>",
                            std::string(key) + "[" + std::to_string(index) + "]");
}

}  // namespace velk
