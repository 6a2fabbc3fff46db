/*
 * Gives ModuleKeys its update rule, its decoding from the host's JSON map and its binary form in
 * the box store. copyWith and moduleKeysChangesFromJson bring new values in; the adapter writes
 * each record as eight indexed fields and reads them back, turning a missing or wrongly typed
 * value into a TypeError whose message names the kinds involved.
 */
#include "module/src/persistence/models/module_keys.h"

#include <map>
#include <utility>

#include "platform/box/binary_reader.h"
#include "platform/box/binary_writer.h"

namespace velk {
namespace {

// The Dart-style kind name of a stored value, for type errors.
std::string boxKindName(const platform::BoxValue& value) {
  // Maps each alternative the stored value can hold to its kind name; for example a stored 64-bit
  // integer gives "int" and an empty value gives "Null".
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "Null";
        if constexpr (std::is_same_v<T, std::int64_t>) return "int";
        if constexpr (std::is_same_v<T, double>) return "double";
        if constexpr (std::is_same_v<T, bool>) return "bool";
        if constexpr (std::is_same_v<T, std::string>) return "String";
        if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) return "Uint8List";
        if constexpr (std::is_same_v<T, platform::BoxList>) return "List<dynamic>";
        if constexpr (std::is_same_v<T, platform::BoxMap>) return "Map<dynamic, dynamic>";
        if constexpr (std::is_same_v<T, platform::BoxRecord>) return "HiveObject";
        if constexpr (std::is_same_v<T, platform::BoxDateTime>) return "DateTime";
        if constexpr (std::is_same_v<T, platform::BoxBigInt>) return "BigInt";
        if constexpr (std::is_same_v<T, platform::BoxKeyList>) return "HiveList<HiveObjectMixin>";
      },
      value.variant());
}

// A null pointer stands for an index that was never read, so it is reported as Null; for example a
// missing index 0 gives "type 'Null' is not a subtype of type 'String' in type cast".
[[noreturn]] void castFailed(const platform::BoxValue* value, const std::string& expected) {
  throw TypeError("type '" + (value ? boxKindName(*value) : std::string("Null")) +
                  "' is not a subtype of type '" + expected + "' in type cast");
}

template <class T>
const T& fieldAs(const std::map<int, platform::BoxValue>& fields, int index, const char* expected) {
  auto it = fields.find(index);
  const platform::BoxValue* value = it == fields.end() ? nullptr : &it->second;
  const T* typed = value ? value->getIf<T>() : nullptr;
  if (!typed) castFailed(value, expected);
  return *typed;
}

}  // namespace

ModuleKeys ModuleKeys::copyWith(const ModuleKeysChanges& changes) const {
  // apiKey and userId are taken from changes as they are, so an empty text there empties them,
  // while the optionals fall back to this record. For example, changes holding only primaryColor
  // "#000000" keep every other field but clear the credentials unless they are passed again.
  return ModuleKeys(Fields{
      .apiKey = changes.apiKey,
      .userId = changes.userId,
      .assessmentId = changes.assessmentId ? changes.assessmentId : fields_.assessmentId,
      .isAppBarTransparent = changes.isAppBarTransparent.value_or(fields_.isAppBarTransparent),
      .fontFamily = changes.fontFamily.value_or(fields_.fontFamily),
      .primaryColor = changes.primaryColor.value_or(fields_.primaryColor),
      .startingPage = changes.startingPage.value_or(fields_.startingPage),
      .apiBaseUrl = changes.apiBaseUrl.value_or(fields_.apiBaseUrl),
  });
}

ModuleKeysChanges moduleKeysChangesFromJson(const Json& json) {
  JsonReader reader(json);
  ModuleKeysChanges changes;
  changes.apiKey = reader.optionalString("apiKey").value_or("");
  changes.userId = reader.optionalString("userId").value_or("");
  // An integer only: 5.0, 5e0 or an integer beyond 64 bits is a double and fails.
  if (auto it = json.find("assessmentId"); it != json.end() && !it->is_null()) {
    // A number too large for int64 still parses as an unsigned JSON integer, so a value such as
    // 9223372036854775808 is caught here, before the signed read below.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) {
      throw TypeError::mismatch("double", "int?", "assessmentId");
    }
    if (!it->is_number_integer()) {
      throw TypeError::mismatch(jsonKindName(*it), "int?", "assessmentId");
    }
    changes.assessmentId = it->get<std::int64_t>();
  }
  changes.primaryColor = reader.optionalString("primaryColor");
  changes.isAppBarTransparent = reader.optionalBool("isAppBarTransparent");
  changes.fontFamily = reader.optionalString("fontFamily");
  changes.startingPage = reader.optionalString("startingPage");
  changes.apiBaseUrl = reader.optionalString("apiBaseUrl");
  return changes;
}

ModuleKeys ModuleKeysAdapter::read(platform::BinaryReader& reader) const {
  // 1-2. The fields by index.
  std::map<int, platform::BoxValue> fields;
  // The count byte comes first, then that many index-and-value pairs, in the layout write
  // produces.
  int count = reader.readByte();
  for (int i = 0; i < count; ++i) {
    int index = reader.readByte();
    fields[index] = reader.read();
  }
  // 3. The record; index 2 alone may be missing or null.
  std::optional<std::int64_t> assessmentId;
  // A null at index 2 is what write stores for an absent assessmentId, so the round trip keeps it
  // absent; a present value of another kind, such as a double, throws.
  if (auto it = fields.find(2); it != fields.end() && !it->second.isNull()) {
    const auto* id = it->second.getIf<std::int64_t>();
    if (!id) castFailed(&it->second, "int?");
    assessmentId = *id;
  }
  return ModuleKeys(ModuleKeys::Fields{
      .apiKey = fieldAs<std::string>(fields, 0, "String"),
      .userId = fieldAs<std::string>(fields, 1, "String"),
      .assessmentId = assessmentId,
      .isAppBarTransparent = fieldAs<bool>(fields, 3, "bool"),
      .fontFamily = fieldAs<std::string>(fields, 4, "String"),
      .primaryColor = fieldAs<std::string>(fields, 5, "String"),
      .startingPage = fieldAs<std::string>(fields, 6, "String"),
      .apiBaseUrl = fieldAs<std::string>(fields, 7, "String"),
  });
}

void ModuleKeysAdapter::write(platform::BinaryWriter& writer, const ModuleKeys& keys) const {
  // The field count first, then each index byte before its value; read matches values by these
  // indices, not by their position.
  writer.writeByte(8);
  writer.writeByte(0);
  writer.write(keys.apiKey());
  writer.writeByte(1);
  writer.write(keys.userId());
  writer.writeByte(2);
  // An absent assessmentId is written as an empty value, so index 2 is always present in a stored
  // record.
  writer.write(keys.assessmentId() ? platform::BoxValue(*keys.assessmentId())
                                   : platform::BoxValue());
  writer.writeByte(3);
  writer.write(keys.isAppBarTransparent());
  writer.writeByte(4);
  writer.write(keys.fontFamily());
  writer.writeByte(5);
  writer.write(keys.primaryColor());
  writer.writeByte(6);
  writer.write(keys.startingPage());
  writer.writeByte(7);
  writer.write(keys.apiBaseUrl());
}

}  // namespace velk
