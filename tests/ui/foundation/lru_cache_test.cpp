#include "ui/foundation/lru_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

TEST(LruCacheTest, DropsTheLeastRecentlyUsedToKeepWithinTheBudget) {
  std::vector<std::string> evicted;
  LruCache<std::string, int> cache(100,
                                   [&](const std::string& key, int&) { evicted.push_back(key); });
  cache.insert("a", 1, 40);
  cache.insert("b", 2, 40);
  ASSERT_NE(cache.find("a"), nullptr);  // "a" is now the most recent
  cache.insert("c", 3, 40);             // 120 bytes: "b" goes
  EXPECT_EQ(evicted, (std::vector<std::string>{"b"}));
  EXPECT_EQ(cache.bytes(), 80u);
  EXPECT_FALSE(cache.contains("b"));
  EXPECT_EQ(*cache.find("a"), 1);

  // Replacing an entry counts its new weight only.
  cache.insert("a", 10, 50);
  EXPECT_EQ(cache.bytes(), 90u);
  EXPECT_EQ(cache.size(), 2u);

  // A smaller budget drops at once, oldest first; erase and clear are not evictions.
  cache.setBudget(60);
  EXPECT_EQ(evicted, (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(cache.erase("a"));
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_EQ(evicted.size(), 2u);
}

TEST(LruCacheTest, AnEntryOverTheBudgetStaysUntilTheNextInsertion) {
  LruCache<int, int> cache(10);
  cache.insert(1, 1, 4);
  cache.insert(2, 2, 30);
  EXPECT_FALSE(cache.contains(1));
  EXPECT_TRUE(cache.contains(2)) << "the newest entry is never its own victim";
  cache.insert(3, 3, 4);
  EXPECT_FALSE(cache.contains(2));
  EXPECT_EQ(cache.bytes(), 4u);

  // Growing an entry in place trims the others.
  cache.insert(4, 4, 4);
  cache.resize(4, 9);
  EXPECT_FALSE(cache.contains(3));
  EXPECT_TRUE(cache.contains(4));
  EXPECT_EQ(cache.bytes(), 9u);
}

TEST(LruCacheTest, MakingRoomFirstKeepsTheNextEntryWithinTheBudget) {
  // Room made before a new entry is made, so the entries dropped for it are gone while it is
  // made (and its memory can be theirs): the cache never holds more than its budget.
  std::vector<int> evicted;
  LruCache<int, int> cache(100, [&](const int& key, int&) { evicted.push_back(key); });
  for (int i = 0; i < 4; ++i) cache.insert(i, i, 25);
  cache.touch(0);
  cache.makeRoom(40);
  EXPECT_EQ(evicted, (std::vector<int>{1, 2})) << "least recently used first, only as needed";
  cache.insert(4, 4, 40);
  EXPECT_EQ(cache.bytes(), 90u);
  EXPECT_EQ(evicted.size(), 2u) << "the insertion itself had room";

  cache.makeRoom(10);
  EXPECT_EQ(evicted.size(), 2u) << "room enough already";
  cache.makeRoom(500);
  EXPECT_EQ(cache.size(), 0u) << "more than the budget: everything goes";
}

TEST(LruCacheTest, AnEvictionCallbackMayEraseFromTheCache) {
  // A layer whose raster the budget drops erases itself again; the cache must stand it.
  LruCache<int, int>* self = nullptr;
  int calls = 0;
  LruCache<int, int> cache(8, [&](const int& key, int&) {
    ++calls;
    EXPECT_FALSE(self->erase(key));
  });
  self = &cache;
  for (int i = 0; i < 5; ++i) cache.insert(i, i, 4);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace ui
