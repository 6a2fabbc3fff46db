/*
 * Tests how keys compare and hash. Value keys compare by type and value, null keys equal only each
 * other, object and unique keys compare by identity, equal keys hash alike, and toString has a
 * fixed form.
 */
#include "ui/foundation/key.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace ui {
namespace {

TEST(KeyTest, ValueKeysCompareByTypeAndValue) {
  EXPECT_TRUE(keysEqual(valueKey(1), valueKey(1)));
  EXPECT_FALSE(keysEqual(valueKey(1), valueKey(2)));
  // Same printed value, different key types.
  EXPECT_FALSE(keysEqual(valueKey(1), valueKey(1L)));
  EXPECT_FALSE(keysEqual(valueKey("a"), valueKey('a')));
  // A string literal and std::string give equal keys, while the char 'a' gives a different one.
  EXPECT_TRUE(keysEqual(valueKey("a"), ValueKey<std::string>::make("a")));
}

TEST(KeyTest, NullKeysEqualOnlyEachOther) {
  EXPECT_TRUE(keysEqual(nullptr, nullptr));
  EXPECT_FALSE(keysEqual(nullptr, valueKey(0)));
  EXPECT_FALSE(keysEqual(valueKey(0), nullptr));
}

TEST(KeyTest, ObjectAndUniqueKeysCompareByIdentity) {
  int a = 0;
  int b = 0;
  EXPECT_TRUE(keysEqual(ObjectKey::make(&a), ObjectKey::make(&a)));
  EXPECT_FALSE(keysEqual(ObjectKey::make(&a), ObjectKey::make(&b)));
  KeyPtr unique = UniqueKey::make();
  EXPECT_TRUE(keysEqual(unique, unique));
  EXPECT_FALSE(keysEqual(UniqueKey::make(), UniqueKey::make()));
}

TEST(KeyTest, EqualKeysHashAlikeInUnorderedContainers) {
  std::unordered_set<KeyPtr, KeyPtrHash, KeyPtrEqual> keys;
  keys.insert(valueKey(std::string("x")));
  keys.insert(valueKey("x"));
  keys.insert(valueKey(3));
  // std::string("x") and "x" collapse into one entry, and 3 adds the second.
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys.contains(valueKey("x")));
  EXPECT_FALSE(keys.contains(valueKey("y")));
}

TEST(KeyTest, TextFormShowsTheValue) {
  EXPECT_EQ(valueKey("card")->toString(), "[<card>]");
  EXPECT_EQ(valueKey(7)->toString(), "[<7>]");
}

}  // namespace
}  // namespace ui
