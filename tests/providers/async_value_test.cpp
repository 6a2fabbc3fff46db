#include "providers/async_value.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace providers {
namespace {

struct Message : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ui::Task<int> answer(ui::Future<int> f) { co_return co_await f; }
ui::Task<int> failing() {
  co_await ui::Future<int>::ready(0);
  throw Message("Exception: x");
}

TEST(AsyncValueTest, TextForms) {
  auto error = std::make_exception_ptr(Message("Exception: x"));
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {AsyncValue<bool>::data(true).toString(), "AsyncData<bool>(value: true)"},
      {AsyncValue<int>::loading().toString(), "AsyncLoading<int>()"},
      {AsyncValue<int>::error(error, "#0 main").toString(),
       "AsyncError<int>(error: Exception: x, stackTrace: #0 main)"},
      {AsyncValue<void>::data().toString(), "AsyncData<void>(value: null)"},
      {AsyncValue<std::vector<int>>::data({1, 2}).toString(),
       "AsyncData<List<int>>(value: [1, 2])"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(AsyncValueTest, EqualityComparesStateValueAndTheSameError) {
  auto e1 = std::make_exception_ptr(Message("a"));
  auto e2 = std::make_exception_ptr(Message("a"));
  EXPECT_EQ(AsyncValue<int>::data(1), AsyncValue<int>::data(1));
  EXPECT_NE(AsyncValue<int>::data(1), AsyncValue<int>::data(2));
  EXPECT_EQ(AsyncValue<int>::loading(), AsyncValue<int>::loading());
  EXPECT_NE(AsyncValue<int>::loading(), AsyncValue<int>::data(0));
  EXPECT_EQ(AsyncValue<int>::error(e1), AsyncValue<int>::error(e1));
  EXPECT_NE(AsyncValue<int>::error(e1), AsyncValue<int>::error(e2)) << "errors compare by identity";
}

TEST(AsyncValueTest, GuardTurnsResultsAndFailuresIntoValues) {
  ui::FakeClock clock;
  ui::TaskRunner runner(clock);
  ui::Promise<int> source;
  auto ok = AsyncValue<int>::guard([source] { return answer(source.future()); });
  auto bad = AsyncValue<int>::guard([] { return failing(); });
  source.setValue(42);
  runner.runUntilIdle();
  ASSERT_TRUE(ok.isCompleted());
  ASSERT_TRUE(bad.isCompleted());
  EXPECT_EQ(ok.get(), AsyncValue<int>::data(42));
  EXPECT_TRUE(bad.get().hasError());
  EXPECT_EQ(errorText(bad.get().errorOrNull()), "Exception: x");
  std::string shown =
      bad.get().when([](int) { return std::string("data"); },
                     [](std::exception_ptr e, const std::string&) { return errorText(e); },
                     [] { return std::string("loading"); });
  EXPECT_EQ(shown, "Exception: x");
}

}  // namespace
}  // namespace providers
