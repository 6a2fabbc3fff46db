#include "providers/provider_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "providers/provider.h"
#include "ui/async/task_runner.h"

namespace providers {
namespace {

struct Keys {
  std::string userId;
  std::string color;
  bool operator==(const Keys&) const = default;
};

class KeysNotifier : public StateNotifier<Keys> {
 public:
  KeysNotifier() : StateNotifier(Keys{"u1", "#fff"}) {}
};

const StateNotifierProvider<KeysNotifier, Keys> keysProvider([](Ref&) {
  return std::make_shared<KeysNotifier>();
});

struct Counters {
  int created = 0;
  int disposed = 0;
};

class ListController : public StateNotifier<std::string> {
 public:
  ListController(std::string user, Counters* counters)
      : StateNotifier("list of " + user), counters_(counters) {
    counters_->created++;
  }
  void dispose() override {
    counters_->disposed++;
    StateNotifier::dispose();
  }

 private:
  Counters* counters_;
};

struct ContainerTest : ::testing::Test {
  ui::FakeClock clock;
  ui::TaskRunner runner{clock};
};

TEST_F(ContainerTest, NotifierTellsListenersOfEveryNewStateEvenAnEqualOne) {
  ProviderContainer container;
  std::vector<std::string> seen;
  auto sub = container.listen(keysProvider, [&](const Keys* prev, const Keys& next) {
    seen.push_back((prev ? prev->userId : "none") + "->" + next.userId);
  });
  EXPECT_TRUE(seen.empty()) << "never called for the value current at registration";
  auto notifier = container.read(keysProvider.notifier());
  notifier->setState(Keys{"u1", "#fff"});
  notifier->setState(Keys{"u2", "#fff"});
  EXPECT_EQ(seen, (std::vector<std::string>{"u1->u1", "u1->u2"}));
  EXPECT_EQ(sub->read().userId, "u2");
}

TEST_F(ContainerTest, SelectPassesOnOnlyChangesOfTheSelectedValue) {
  ProviderContainer container;
  std::vector<std::string> seen;
  auto sub = container.listen(keysProvider.select([](const Keys& k) { return k.userId; }),
                              [&](const std::string* prev, const std::string& next) {
                                seen.push_back((prev ? *prev : "none") + "->" + next);
                              });
  auto notifier = container.read(keysProvider.notifier());
  notifier->setState(Keys{"u1", "#000"});  // colour only: filtered
  notifier->setState(Keys{"u1", "#000"});  // equal object: filtered
  notifier->setState(Keys{"u2", "#000"});
  notifier->setState(Keys{"u2", "#111"});
  EXPECT_EQ(seen, (std::vector<std::string>{"u1->u2"}));
}

TEST_F(ContainerTest, WatchedChangeRecreatesTheDependentProvider) {
  Counters counters;
  StateNotifierProvider<ListController, std::string> listProvider([&](Ref& ref) {
    auto user = ref.watch(keysProvider.select([](const Keys& k) { return k.userId; }));
    return std::make_shared<ListController>(user, &counters);
  });
  ProviderContainer container;
  std::vector<std::string> seen;
  auto sub = container.listen(
      listProvider, [&](const std::string*, const std::string& next) { seen.push_back(next); });
  EXPECT_EQ(sub->read(), "list of u1");

  auto keys = container.read(keysProvider.notifier());
  keys->setState(Keys{"u1", "#123"});
  runner.runUntilIdle();
  EXPECT_EQ(counters.created, 1) << "a change of another field keeps the controller";

  keys->setState(Keys{"u2", "#123"});
  runner.runUntilIdle();
  EXPECT_EQ(counters.created, 2);
  EXPECT_EQ(counters.disposed, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"list of u2"});
  EXPECT_EQ(sub->read(), "list of u2");
}

TEST_F(ContainerTest, PlainProviderPassesOnOnlyUnequalRebuiltValues) {
  Provider<int> lengthProvider(
      [](Ref& ref) { return static_cast<int>(ref.watch(keysProvider).userId.size()); });
  ProviderContainer container;
  int calls = 0;
  auto sub = container.listen(lengthProvider, [&](const int*, const int&) { calls++; });
  auto keys = container.read(keysProvider.notifier());
  keys->setState(Keys{"u2", "#fff"});  // same length
  runner.runUntilIdle();
  EXPECT_EQ(calls, 0);
  keys->setState(Keys{"u123", "#fff"});
  runner.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sub->read(), 4);
}

TEST_F(ContainerTest, AutoDisposedFamilyLivesWhileWatchedAndIsKeyedByValue) {
  Counters counters;
  StateNotifierProviderFamily<ListController, std::string, int> family(
      [&](Ref&, const int& id) {
        return std::make_shared<ListController>(std::to_string(id), &counters);
      },
      {.autoDispose = true});
  ProviderContainer container;

  auto a = container.listen(family(7), [](auto, auto&) {});
  auto b = container.listen(family(7), [](auto, auto&) {});
  auto c = container.listen(family(8), [](auto, auto&) {});
  EXPECT_EQ(counters.created, 2) << "one provider per distinct argument value";
  EXPECT_EQ(a->read(), "list of 7");
  EXPECT_EQ(c->read(), "list of 8");

  a.reset();
  runner.runUntilIdle();
  EXPECT_TRUE(container.exists(family(7))) << "still listened to through b";
  b.reset();
  c->close();
  runner.runUntilIdle();
  EXPECT_FALSE(container.exists(family(7)));
  EXPECT_FALSE(container.exists(family(8)));
  EXPECT_EQ(counters.disposed, 2);

  // A one-off read makes the provider but does not keep it.
  EXPECT_EQ(container.read(family(9)), "list of 9");
  EXPECT_TRUE(container.exists(family(9)));
  runner.runUntilIdle();
  EXPECT_FALSE(container.exists(family(9)));
  EXPECT_EQ(counters.disposed, 3);
}

TEST_F(ContainerTest, ReListeningBeforeTheCheckKeepsAnAutoDisposedProvider) {
  Counters counters;
  StateNotifierProvider<ListController, std::string> screen(
      [&](Ref&) { return std::make_shared<ListController>("x", &counters); },
      {.autoDispose = true});
  ProviderContainer container;
  auto first = container.listen(screen, [](auto, auto&) {});
  first.reset();
  auto second = container.listen(screen, [](auto, auto&) {});
  runner.runUntilIdle();
  EXPECT_TRUE(container.exists(screen));
  EXPECT_EQ(counters.created, 1);
}

TEST_F(ContainerTest, OverridesServeProvidersWhoseOwnCreateIsUnimplemented) {
  Provider<std::string> storeProvider([](Ref&) -> std::string { throw UnimplementedError(); });
  ProviderFamily<std::string, int> byId(
      [](Ref&, const int&) -> std::string { throw UnimplementedError(); });
  {
    ProviderContainer bare;
    EXPECT_THROW(bare.read(storeProvider), UnimplementedError);
    EXPECT_THROW(bare.read(byId(1)), UnimplementedError);
  }
  ProviderContainer container({
      storeProvider.overrideWithValue("the store"),
      byId.overrideWith([](Ref&, const int& id) { return "item " + std::to_string(id); }),
  });
  EXPECT_EQ(container.read(storeProvider), "the store");
  EXPECT_EQ(container.read(byId(1)), "item 1");
  EXPECT_EQ(container.read(byId(2)), "item 2");
}

TEST_F(ContainerTest, DisposingTheContainerDisposesNotifiersAndRunsOnDispose) {
  Counters counters;
  std::vector<std::string> order;
  Provider<int> base([&](Ref& ref) {
    ref.onDispose([&] { order.push_back("base"); });
    return 1;
  });
  Provider<int> derived([&](Ref& ref) {
    ref.onDispose([&] { order.push_back("derived"); });
    return ref.watch(base) + 1;
  });
  StateNotifierProvider<ListController, std::string> list(
      [&](Ref&) { return std::make_shared<ListController>("x", &counters); });
  {
    ProviderContainer container;
    EXPECT_EQ(container.read(derived), 2);
    container.read(list);
  }
  EXPECT_EQ(counters.disposed, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"derived", "base"}));
}

}  // namespace
}  // namespace providers
