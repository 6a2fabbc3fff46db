#include "platform/json/bounded_json.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

// `depth` arrays inside each other.
std::string nestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// `depth` objects inside each other, each under the key "a".
std::string nestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "0";
  text += std::string(depth, '}');
  return text;
}

// Runs `body` on a thread with a stack of `bytes`, the way a host may run the module.
void runOnStackOf(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(BoundedJsonTest, NestingUpToTheLimitParsesAndOneLevelMoreIsRefusedAtItsBracket) {
  const std::size_t limit = kMaxJsonDepth;
  struct Case {
    std::string text;
    std::size_t offset;  // of the bracket one level too deep; npos when the text parses
  };
  const Case cases[] = {
      {nestedArrays(limit), std::string::npos},
      {nestedObjects(limit), std::string::npos},
      {nestedArrays(limit + 1), limit},
      {nestedObjects(limit + 1), limit * 5},
      // Brackets inside strings, escaped quotes among them, are text.
      {"[\"" + std::string(1000, '[') + "\\\"{{\"," + nestedArrays(limit - 1) + "]",
       std::string::npos},
      {"[\"\\\"[\"," + nestedArrays(limit) + "]", 7 + limit - 1},
      // The depth that overflowed the stack: 150,000 levels, 300 KB.
      {nestedArrays(150'000), limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    if (c.offset == std::string::npos) {
      EXPECT_NO_THROW(parseBoundedJson(c.text));
      continue;
    }
    try {
      parseBoundedJson(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const JsonTooDeep& e) {
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_STREQ(e.what(), "JSON nests deeper than 512 levels");
    }
  }
  // Text that is not JSON fails as the JSON library says.
  EXPECT_THROW(parseBoundedJson("[1,"), Json::parse_error);
  EXPECT_THROW(parseBoundedJson("1e999"), Json::out_of_range);
}

TEST(BoundedJsonTest, DeepestAcceptedValueIsCopiedPrintedComparedAndFreedOnASmallStack) {
  // What recurses through a value's depth (copying, printing, comparing) stays well within a
  // 1 MiB stack, smaller than any host thread the module runs on.
  bool done = false;
  runOnStackOf(1 << 20, [&done] {
    for (const std::string& text : {nestedArrays(kMaxJsonDepth), nestedObjects(kMaxJsonDepth)}) {
      Json value = parseBoundedJson(text);
      Json copy = value;
      EXPECT_EQ(copy, value);
      EXPECT_EQ(copy.dump(), text);
    }
    done = true;
  });
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace platform
