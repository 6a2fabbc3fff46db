#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>

#include "module/src/utils/json_reader.h"
#include "platform/box/type_adapter.h"

namespace velk {

// New values for ModuleKeys::copyWith (and the keys manager's update): apiKey and userId are
// always given; each other field replaces the current one only when it holds a value.
struct ModuleKeysChanges {
  std::string apiKey = {};
  std::string userId = {};
  std::optional<std::int64_t> assessmentId = {};
  std::optional<bool> isAppBarTransparent = {};
  std::optional<std::string> fontFamily = {};
  std::optional<std::string> primaryColor = {};
  std::optional<std::string> startingPage = {};
  std::optional<std::string> apiBaseUrl = {};
};

// The keys the host hands to the module: REST credentials, the user, the first screen and the
// look of the module. Immutable; only assessmentId may be absent.
class ModuleKeys {
 public:
  struct Fields {
    std::string apiKey = {};
    std::string userId = {};
    std::optional<std::int64_t> assessmentId = {};
    bool isAppBarTransparent = false;
    std::string fontFamily = {};
    std::string primaryColor = {};
    std::string startingPage = {};
    std::string apiBaseUrl = {};
  };

  explicit ModuleKeys(Fields fields) : fields_(std::move(fields)) {}

  const std::string& apiKey() const { return fields_.apiKey; }
  const std::string& userId() const { return fields_.userId; }
  const std::optional<std::int64_t>& assessmentId() const { return fields_.assessmentId; }
  bool isAppBarTransparent() const { return fields_.isAppBarTransparent; }
  const std::string& fontFamily() const { return fields_.fontFamily; }
  const std::string& primaryColor() const { return fields_.primaryColor; }
  const std::string& startingPage() const { return fields_.startingPage; }
  const std::string& apiBaseUrl() const { return fields_.apiBaseUrl; }
  const Fields& fields() const { return fields_; }

  // A new record: apiKey and userId from `changes`, every other field from `changes` when given
  // and from this record otherwise (so assessmentId can never be cleared).
  ModuleKeys copyWith(const ModuleKeysChanges& changes) const;

  // Field by field, in declared order.
  friend bool operator==(const ModuleKeys& a, const ModuleKeys& b) {
    const Fields& x = a.fields_;
    const Fields& y = b.fields_;
    return x.apiKey == y.apiKey && x.userId == y.userId && x.assessmentId == y.assessmentId &&
           x.isAppBarTransparent == y.isAppBarTransparent && x.fontFamily == y.fontFamily &&
           x.primaryColor == y.primaryColor && x.startingPage == y.startingPage &&
           x.apiBaseUrl == y.apiBaseUrl;
  }

 private:
  Fields fields_;
};

// The eight keys of a decoded "getResult" argument, read in order and checked as they are read:
// "apiKey" and "userId" missing or null become empty text; any other key missing or null stays
// unset; a value of the wrong JSON type (or a value that is not an object) throws TypeError.
ModuleKeysChanges moduleKeysChangesFromJson(const Json& json);

// Writes ModuleKeys as box record type 1 (type code 33): the field count 8, then index and value
// of each field, 0 apiKey to 7 apiBaseUrl.
class ModuleKeysAdapter : public platform::TypeAdapter<ModuleKeys> {
 public:
  static constexpr int kTypeId = 1;

  int typeId() const override { return kTypeId; }
  // Reads the fields by index (a repeated index keeps its last value, unknown indices are
  // ignored); index 2 missing or null is an absent assessmentId, any other index missing or of
  // the wrong kind throws TypeError.
  ModuleKeys read(platform::BinaryReader& reader) const override;
  void write(platform::BinaryWriter& writer, const ModuleKeys& keys) const override;

  // Every ModuleKeysAdapter is equal to every other (they all have type id 1), and to nothing
  // else.
  bool operator==(const platform::TypeAdapterBase& other) const {
    return typeid(other) == typeid(ModuleKeysAdapter);
  }
};

}  // namespace velk
