/*
 * Checks how consumer widgets rebuild, listen and release providers as provider state changes.
 * Watcher takes its dependency as a callback and counts its builds, and scoped mounts it under a
 * ProviderScope. notifierIn reaches the notifier through the mounted Watcher's container, so each
 * test changes the same state the widget depends on. Each test follows the same steps: mount with
 * pumpWidget, call setState on the notifier, pump once, then check the build count, the text or
 * the listener log.
 */
#include "providers/widgets/consumer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/testing/widget_tester.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/text.h"

namespace providers {
namespace {

using ui::make;
using ui::WidgetPtr;
namespace find = ui::testing::find;

// Two fields let a test change age while leaving name, the value that is shown or selected, the
// same.
struct Profile {
  std::string name;
  int age = 0;
};

class ProfileNotifier : public StateNotifier<Profile> {
 public:
  // Every default notifier starts as Ada, 36, so the first build always shows "Ada".
  ProfileNotifier() : StateNotifier(Profile{"Ada", 36}) {}
};

// The factory builds the default notifier; the last test replaces it through overrideWith with a
// notifier it made itself.
const StateNotifierProvider<ProfileNotifier, Profile> profileProvider([](Ref&) {
  return std::make_shared<ProfileNotifier>();
});

// A consumer whose build watches what `watch` picks and counts its builds.
class Watcher : public ConsumerWidget {
 public:
  // builds is dereferenced on every build with no null check, so each test must point it at a
  // counter that outlives the widget.
  struct Args {
    std::function<std::string(WidgetRef&)> watch;
    int* builds = nullptr;
  };
  explicit Watcher(Args args) : ConsumerWidget(nullptr), args_(std::move(args)) {}
  WidgetPtr build(ui::BuildContext&, WidgetRef& ref) const override {
    // The count goes up before the dependency is read, so each build is counted even if watch
    // throws or rebuilds nothing visible.
    ++*args_.builds;
    return make<ui::Text>({.data = args_.watch(ref), .textDirection = ui::TextDirection::ltr});
  }

 private:
  Args args_;
};

// Overrides default to none, so only the stateful test swaps in its own notifier.
WidgetPtr scoped(WidgetPtr child, std::vector<Override> overrides = {}) {
  return make<ProviderScope>({.overrides = std::move(overrides), .child = std::move(child)});
}

std::shared_ptr<ProfileNotifier> notifierIn(ui::testing::WidgetTester& tester) {
  // The widget is found by its type, so each test that calls this mounts exactly one Watcher.
  auto& element = tester.element(find::byType<Watcher>());
  // It reads notifier() and not the provider itself, which gives the notifier object the test
  // calls setState on. It reads rather than watches.
  return containerOf(element).read(profileProvider.notifier());
}

// Watching the whole provider makes every setState a new value, even when the name shown is
// unchanged. The build count goes 1, then 2, then 3.
TEST(ConsumerWidgetTest, WatchRebuildsOnEveryNewState) {
  ui::testing::WidgetTester tester;
  int builds = 0;
  tester.pumpWidget(
      scoped(make<Watcher>({.watch = [](WidgetRef& ref) { return ref.watch(profileProvider).name; },
                            .builds = &builds})));
  EXPECT_TRUE(tester.any(find::text("Ada")));
  notifierIn(tester)->setState(Profile{"Ada", 37});  // equal name, new object: rebuilds
  tester.pump();
  EXPECT_EQ(builds, 2);
  notifierIn(tester)->setState(Profile{"Grace", 37});
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("Grace")));
  EXPECT_EQ(builds, 3);
}

// select narrows the dependency to name. The age-only change leaves builds at 1, and only the
// change to "Linus" rebuilds, taking it to 2.
TEST(ConsumerWidgetTest, SelectRebuildsOnlyWhenTheSelectedValueChanges) {
  ui::testing::WidgetTester tester;
  int builds = 0;
  tester.pumpWidget(scoped(make<Watcher>({.watch =
                                              [](WidgetRef& ref) {
                                                return ref.watch(profileProvider.select(
                                                    [](const Profile& p) { return p.name; }));
                                              },
                                          .builds = &builds})));
  notifierIn(tester)->setState(Profile{"Ada", 40});
  tester.pump();
  EXPECT_EQ(builds, 1);
  notifierIn(tester)->setState(Profile{"Linus", 40});
  tester.pump();
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(tester.any(find::text("Linus")));
}

// The listener is registered inside build, so every rebuild calls listen again. The empty log
// after mounting shows registration does not replay the current value. The log [1, 2] shows each
// later state is heard once. If the old listener were kept, the second change would be logged
// twice, giving [1, 2, 2].
TEST(ConsumerWidgetTest, ListenInBuildIsReplacedAtTheNextBuildAndSkipsTheCurrentValue) {
  ui::testing::WidgetTester tester;
  int builds = 0;
  std::vector<int> heard;
  tester.pumpWidget(scoped(make<Watcher>({.watch =
                                              [&heard](WidgetRef& ref) {
                                                ref.listen(
                                                    profileProvider,
                                                    [&heard](const Profile*, const Profile& next) {
                                                      heard.push_back(next.age);
                                                    });
                                                return ref.watch(profileProvider).name;
                                              },
                                          .builds = &builds})));
  EXPECT_TRUE(heard.empty());
  notifierIn(tester)->setState(Profile{"Ada", 1});
  tester.pump();  // rebuilds: the listener is registered again
  notifierIn(tester)->setState(Profile{"Ada", 2});
  tester.pump();
  EXPECT_EQ(heard, (std::vector<int>{1, 2})) << "one listener at a time, never a duplicate";
}

TEST(ConsumerWidgetTest, AnAutoDisposedProviderGoesWhenItsLastWatcherLeaves) {
  int disposed = 0;
  // Declared before the tester, so it is destroyed after the widget tree that watches it by
  // reference.
  Provider<std::string> greeting(
      [&disposed](Ref& ref) {
        ref.onDispose([&disposed] { ++disposed; });
        return std::string("hello");
      },
      {.autoDispose = true});
  ui::testing::WidgetTester tester;
  int builds = 0;
  auto watcher = make<Watcher>(
      {.watch = [&greeting](WidgetRef& ref) { return ref.watch(greeting); }, .builds = &builds});
  tester.pumpWidget(scoped(make<ui::Column>({.children = {watcher}})));
  EXPECT_TRUE(tester.any(find::text("hello")));
  // Replacing the column with an empty one unmounts the only watcher of greeting.
  tester.pumpWidget(scoped(make<ui::Column>({.children = {}})));
  // One more frame runs after the removal before the dispose count is checked.
  tester.pump();
  EXPECT_EQ(disposed, 1);
}

class Greeter : public ConsumerStatefulWidget {
 public:
  Greeter() : ConsumerStatefulWidget(nullptr) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// initState uses read, which takes one snapshot into first_. build uses watch, so only the second
// half of the text follows later changes.
class GreeterState : public ConsumerState<Greeter> {
 public:
  void initState() override { first_ = ref().read(profileProvider).name; }
  WidgetPtr build(ui::BuildContext&) override {
    return make<ui::Text>({.data = first_ + " is now " + ref().watch(profileProvider).name,
                           .textDirection = ui::TextDirection::ltr});
  }

 private:
  std::string first_;
};

std::unique_ptr<ui::StateBase> Greeter::createState() const {
  return std::make_unique<GreeterState>();
}

// The override's notifier is set before mounting, so both the read in initState and the first
// watch see "Override". The later setState changes only the watched half of the text.
TEST(ConsumerStatefulWidgetTest, StateReadsInInitStateAndWatchesInBuildUnderOverrides) {
  ui::testing::WidgetTester tester;
  auto notifier = std::make_shared<ProfileNotifier>();
  notifier->setState(Profile{"Override", 1});
  tester.pumpWidget(scoped(std::make_shared<Greeter>(),
                           {profileProvider.overrideWith([notifier](Ref&) { return notifier; })}));
  EXPECT_TRUE(tester.any(find::text("Override is now Override")));
  notifier->setState(Profile{"Later", 2});
  tester.pump();
  EXPECT_TRUE(tester.any(find::text("Override is now Later")));
}

}  // namespace
}  // namespace providers
