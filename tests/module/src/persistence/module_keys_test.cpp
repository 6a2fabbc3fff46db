#include "module/src/persistence/models/module_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "module/src/utils/json_decode.h"
#include "platform/box/binary_reader.h"
#include "platform/box/binary_writer.h"
#include "platform/box/box_frame.h"
#include "tests/platform/box/box_test_support.h"

namespace velk {
namespace {

using Bytes = std::vector<std::uint8_t>;

ModuleKeys initialKeys() {
  return ModuleKeys({.apiKey = "",
                     .userId = "",
                     .assessmentId = std::nullopt,
                     .isAppBarTransparent = false,
                     .fontFamily = "Montserrat",
                     .primaryColor = "#3E66B9",
                     .startingPage = "velkModuleMenu",
                     .apiBaseUrl = "https://api.example.com"});
}

ModuleKeys filledKeys() {
  return ModuleKeys({.apiKey = "key-\xC3\xA9",
                     .userId = "user-1",
                     .assessmentId = 7,
                     .isAppBarTransparent = true,
                     .fontFamily = "Roboto",
                     .primaryColor = "#112233",
                     .startingPage = "assessment",
                     .apiBaseUrl = "https://other.example.com"});
}

TEST(ModuleKeysTest, CopyWithAlwaysTakesTheCredentialsAndOtherwiseOnlyGivenValues) {
  ModuleKeys keys = filledKeys();
  ModuleKeys credentialsOnly = keys.copyWith({.apiKey = "new", .userId = ""});
  EXPECT_EQ(credentialsOnly.apiKey(), "new");
  EXPECT_EQ(credentialsOnly.userId(), "");
  EXPECT_EQ(credentialsOnly.assessmentId(), 7);  // cannot be cleared
  EXPECT_TRUE(credentialsOnly.isAppBarTransparent());
  EXPECT_EQ(credentialsOnly.fontFamily(), "Roboto");
  EXPECT_EQ(credentialsOnly.primaryColor(), "#112233");
  EXPECT_EQ(credentialsOnly.startingPage(), "assessment");
  EXPECT_EQ(credentialsOnly.apiBaseUrl(), "https://other.example.com");

  ModuleKeys all = initialKeys().copyWith({.apiKey = "key-\xC3\xA9",
                                           .userId = "user-1",
                                           .assessmentId = 7,
                                           .isAppBarTransparent = true,
                                           .fontFamily = "Roboto",
                                           .primaryColor = "#112233",
                                           .startingPage = "assessment",
                                           .apiBaseUrl = "https://other.example.com"});
  EXPECT_EQ(all, keys);
  EXPECT_FALSE(all == initialKeys());
}

// One "getResult" argument and what it yields: the changes, or the text of the failure.
struct HostCase {
  const char* name;
  std::string text;
  std::string error;  // empty when the argument is accepted
};

std::string decodeError(const std::string& text) {
  try {
    moduleKeysChangesFromJson(jsonDecode(text));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ModuleKeysTest, HostArgumentsOfTheWrongKindAreRejected) {
  std::vector<HostCase> cases = {
      {"all keys", R"({"apiKey":"k","userId":"u","assessmentId":3,"primaryColor":"#000000",
         "isAppBarTransparent":false,"fontFamily":"F","startingPage":"p","apiBaseUrl":"b"})",
       ""},
      {"extra and differently cased keys are ignored", R"({"ApiKey":1,"extra":[1]})", ""},
      {"assessmentId 5.0", R"({"apiKey":"k","assessmentId":5.0})",
       "type 'double' is not a subtype of type 'int?' of 'assessmentId'"},
      {"assessmentId with an exponent", R"({"assessmentId":5e0})",
       "type 'double' is not a subtype of type 'int?' of 'assessmentId'"},
      {"assessmentId beyond 64 bits", R"({"assessmentId":18446744073709551615})",
       "type 'double' is not a subtype of type 'int?' of 'assessmentId'"},
      {"assessmentId as text", R"({"assessmentId":"5"})",
       "type 'String' is not a subtype of type 'int?' of 'assessmentId'"},
      {"flag as text", R"({"isAppBarTransparent":"true"})", "type 'String'"},
      {"number for a text key", R"({"userId":12})", "type 'int'"},
      {"array for a text key", R"({"fontFamily":[]})", "type 'List<dynamic>'"},
      {"an array", "[]", "type 'List<dynamic>'"},
      {"null", "null", "type 'Null'"},
      {"a string", R"("text")", "type 'String'"},
      {"not JSON", "x", "FormatException: Unexpected character (at character 1)\nx\n^\n"},
      {"truncated JSON", R"({"apiKey":)", "FormatException: Unexpected end of input"},
      {"number beyond the double range", R"({"apiKey":"k","x":6E666})",
       "FormatException: Number out of range"},
      {"nested deeper than 512 levels", std::string(513, '[') + std::string(513, ']'),
       "FormatException: JSON nests deeper than 512 levels (at character 513)\n"},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = decodeError(c.text);
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
}

TEST(ModuleKeysTest, HostArgumentsFillMissingCredentialsWithEmptyTextAndLeaveTheRestUnset) {
  ModuleKeysChanges all = moduleKeysChangesFromJson(jsonDecode(
      R"({"apiKey":"k","userId":"u","assessmentId":3,"primaryColor":"#000000",
          "isAppBarTransparent":false,"fontFamily":"F","startingPage":"p","apiBaseUrl":"b"})"));
  ModuleKeys applied = filledKeys().copyWith(all);
  EXPECT_EQ(applied, ModuleKeys({.apiKey = "k",
                                 .userId = "u",
                                 .assessmentId = 3,
                                 .isAppBarTransparent = false,
                                 .fontFamily = "F",
                                 .primaryColor = "#000000",
                                 .startingPage = "p",
                                 .apiBaseUrl = "b"}));

  ModuleKeysChanges sparse = moduleKeysChangesFromJson(
      jsonDecode(R"({"userId":"u","assessmentId":null,"fontFamily":null})"));
  EXPECT_EQ(sparse.apiKey, "");
  EXPECT_EQ(sparse.userId, "u");
  EXPECT_EQ(filledKeys().copyWith(sparse), filledKeys().copyWith({.apiKey = "", .userId = "u"}));
}

// The frame the store writes for `keys` under "moduleKeys".
Bytes frameFor(const ModuleKeys& keys) {
  platform::AdapterRegistry adapters;
  adapters.add(std::make_shared<ModuleKeysAdapter>());
  platform::BoxValue value = platform::BoxRecord{ModuleKeysAdapter::kTypeId, keys};
  return platform::encodeFrame(std::string("moduleKeys"), &value, &adapters);
}

std::size_t textBytes(const ModuleKeys& keys) {
  return keys.apiKey().size() + keys.userId().size() + keys.fontFamily().size() +
         keys.primaryColor().size() + keys.startingPage().size() + keys.apiBaseUrl().size();
}

bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

TEST(ModuleKeysAdapterTest, FramesHaveTheFixedLayout) {
  ModuleKeys first = initialKeys().copyWith({.apiKey = "a", .userId = "b"});
  Bytes frame = frameFor(first);
  EXPECT_EQ(frame.size(), 63 + textBytes(first));
  Bytes head = {0x01, 0x0A, 'm', 'o', 'd',  'u',  'l',  'e',
                'K',  'e',  'y', 's', 0x21, 0x08, 0x00, 0x04};
  EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 4 + static_cast<long>(head.size())), head);
  // Index 2 null, index 3 the flag false, index 4 a text.
  EXPECT_TRUE(contains(frame, {0x02, 0x00, 0x03, 0x03, 0x00, 0x04, 0x04}));

  ModuleKeys withId = filledKeys();
  Bytes idFrame = frameFor(withId);
  EXPECT_EQ(idFrame.size(), 71 + textBytes(withId));
  EXPECT_TRUE(contains(idFrame, {0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x1C, 0x40}));
}

// Reads a ModuleKeys record from a hand-made field list.
ModuleKeys readRecord(const std::vector<std::pair<int, platform::BoxValue>>& fields) {
  platform::BinaryWriter writer;
  writer.writeByte(static_cast<std::uint8_t>(fields.size()));
  for (const auto& [index, value] : fields) {
    writer.writeByte(static_cast<std::uint8_t>(index));
    writer.write(value);
  }
  platform::BinaryReader reader(writer.bytes());
  return ModuleKeysAdapter().read(reader);
}

TEST(ModuleKeysAdapterTest, ReadsFieldsByIndex) {
  platform::BinaryWriter writer;
  ModuleKeysAdapter().write(writer, filledKeys());
  platform::BinaryReader reader(writer.bytes());
  EXPECT_EQ(ModuleKeysAdapter().read(reader), filledKeys());

  std::vector<std::pair<int, platform::BoxValue>> fields = {
      {7, "url"},  {6, "page"}, {5, "#000000"}, {4, "F"},
      {3, true},   {1, "u"},    {0, "k"},       {8, 99},  // unknown index: ignored
      {0, "last"},                                        // repeated index: the last value counts
  };
  ModuleKeys keys = readRecord(fields);
  EXPECT_EQ(keys.apiKey(), "last");
  EXPECT_EQ(keys.assessmentId(), std::nullopt);  // index 2 missing
  EXPECT_EQ(keys.apiBaseUrl(), "url");
  EXPECT_TRUE(keys.isAppBarTransparent());

  // A flag byte of 2 reads as true.
  platform::BinaryWriter flagged;
  flagged.writeByte(8);
  for (int index = 0; index < 8; ++index) {
    flagged.writeByte(static_cast<std::uint8_t>(index));
    if (index == 2) {
      flagged.write(nullptr);
    } else if (index == 3) {
      flagged.writeByte(0x03);
      flagged.writeByte(0x02);
    } else {
      flagged.write("t");
    }
  }
  platform::BinaryReader flagReader(flagged.bytes());
  EXPECT_TRUE(ModuleKeysAdapter().read(flagReader).isAppBarTransparent());
}

TEST(ModuleKeysAdapterTest, MissingOrMistypedFieldsAreTypeErrors) {
  std::vector<std::pair<int, platform::BoxValue>> complete = {
      {0, "k"}, {1, "u"}, {2, 4}, {3, false}, {4, "F"}, {5, "#000000"}, {6, "p"}, {7, "b"}};
  struct Case {
    const char* name;
    int index;
    std::optional<platform::BoxValue> value;  // nothing removes the field
    std::string error;
  };
  std::vector<Case> cases = {
      {"apiKey missing", 0, std::nullopt,
       "type 'Null' is not a subtype of type 'String' in type cast"},
      {"userId null", 1, platform::BoxValue(),
       "type 'Null' is not a subtype of type 'String' in type cast"},
      {"flag as text", 3, platform::BoxValue("true"),
       "type 'String' is not a subtype of type 'bool' in type cast"},
      {"id as double", 2, platform::BoxValue(4.5),
       "type 'double' is not a subtype of type 'int?' in type cast"},
      {"text as integer", 7, platform::BoxValue(1),
       "type 'int' is not a subtype of type 'String' in type cast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fields = complete;
    std::erase_if(fields, [&](const auto& field) { return field.first == c.index; });
    if (c.value) fields.emplace_back(c.index, *c.value);
    try {
      readRecord(fields);
      ADD_FAILURE() << "read without an error";
    } catch (const TypeError& e) {
      EXPECT_EQ(e.message(), c.error);
    }
  }
  EXPECT_EQ(
      readRecord(
          {{0, "k"}, {1, "u"}, {2, nullptr}, {3, false}, {4, "F"}, {5, "c"}, {6, "p"}, {7, "b"}})
          .assessmentId(),
      std::nullopt);
}

TEST(ModuleKeysAdapterTest, AllModuleKeysAdaptersAreEqual) {
  struct Other : platform::TypeAdapter<int> {
    int typeId() const override { return 1; }
    int read(platform::BinaryReader&) const override { return 0; }
    void write(platform::BinaryWriter&, const int&) const override {}
  };
  EXPECT_TRUE(ModuleKeysAdapter() == ModuleKeysAdapter());
  EXPECT_FALSE(ModuleKeysAdapter() == Other());
}

class ModuleKeysBoxTest : public platform::testing::BoxFixture {};

TEST_F(ModuleKeysBoxTest, KeysAreStoredUnderTheMixedCaseKeyInTheLowerCaseFile) {
  freshStore().registerAdapter(std::make_shared<ModuleKeysAdapter>());
  auto box = open("moduleKeys");
  wait(box->put("moduleKeys", initialKeys().copyWith({.apiKey = "a", .userId = "b"}))).get();
  wait(box->put("moduleKeys", filledKeys())).get();
  EXPECT_EQ(platform::testing::readFile(folder / "modulekeys.hive").size(),
            63 + 2 + 71 + textBytes(filledKeys()) + textBytes(initialKeys()));

  box.reset();
  freshStore().registerAdapter(std::make_shared<ModuleKeysAdapter>());
  box = open("moduleKeys");
  EXPECT_EQ(box->getRecord<ModuleKeys>("moduleKeys"), filledKeys());
}

TEST_F(ModuleKeysBoxTest, ARecordWithoutApiKeyFailsTheOpen) {
  // A frame with a good checksum whose record lacks index 0.
  Bytes record = {0x21, 0x06};
  auto addText = [&record](int index, const std::string& text) {
    record.push_back(static_cast<std::uint8_t>(index));
    platform::BinaryWriter writer;
    writer.write(text);
    record.insert(record.end(), writer.bytes().begin(), writer.bytes().end());
  };
  addText(1, "u");
  record.insert(record.end(), {0x03, 0x03, 0x00});
  for (int index = 4; index <= 7; ++index) addText(index, "x");
  Bytes frame = {0, 0, 0, 0, 0x01, 0x0A, 'm', 'o', 'd', 'u', 'l', 'e', 'K', 'e', 'y', 's'};
  frame.insert(frame.end(), record.begin(), record.end());
  auto length = static_cast<std::uint32_t>(frame.size() + 4);
  std::memcpy(frame.data(), &length, 4);
  std::uint32_t crc = platform::crc32Of(frame);
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  platform::testing::writeFile(folder / "modulekeys.hive", frame);

  freshStore().registerAdapter(std::make_shared<ModuleKeysAdapter>());
  auto future = wait(store->openBox("moduleKeys"));
  EXPECT_THROW(future.get(), TypeError);
}

}  // namespace
}  // namespace velk
