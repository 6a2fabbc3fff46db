/*
 * Tests listener handling. ChangeNotifier listeners live as long as their Subscription handles and
 * run in order. They are tested against removal, self-removal, additions and destruction of the
 * notifier during a notification, and against dispose. MergedListenable forwards from several
 * notifiers, and ValueNotifier notifies only when its value changes. Counter exposes
 * notifyListeners as bump().
 */
#include "ui/foundation/change_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

class Counter : public ChangeNotifier {
 public:
  void bump() { notifyListeners(); }
};

// The first bump runs a and b. Once b's handle leaves scope, only a runs, and after cancel nothing
// does.
TEST(ChangeNotifierTest, ListenersRunInOrderUntilTheirHandleGoes) {
  Counter counter;
  std::vector<std::string> calls;
  Subscription a = counter.addListener([&] { calls.push_back("a"); });
  {
    Subscription b = counter.addListener([&] { calls.push_back("b"); });
    counter.bump();
  }
  counter.bump();
  a.cancel();
  counter.bump();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_FALSE(counter.hasListeners());
}

// first drops second's handle in mid-pass, so second is skipped but third still runs.
TEST(ChangeNotifierTest, RemovalDuringNotificationSkipsTheRemovedListener) {
  Counter counter;
  std::vector<std::string> calls;
  std::optional<Subscription> second;
  Subscription first = counter.addListener([&] {
    calls.push_back("first");
    second.reset();  // the next listener must not run any more
  });
  second = counter.addListener([&] { calls.push_back("second"); });
  Subscription third = counter.addListener([&] { calls.push_back("third"); });
  counter.bump();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

TEST(ChangeNotifierTest, ListenerMayRemoveItselfAndAddOthersWhileRunning) {
  Counter counter;
  int selfCalls = 0;
  int addedCalls = 0;
  std::optional<Subscription> self;
  std::vector<Subscription> added;
  // The captured state lives in the lambda that is being destroyed by its own reset: the list
  // must keep it alive until the call returns (ASan catches a use after free here).
  auto tracker = std::make_shared<int>(0);
  // The listener destroys its own handle and so its own lambda. It then touches tracker, a
  // by-value capture, and adds a new listener that runs only from the second bump on.
  self = counter.addListener([&, tracker] {
    ++selfCalls;
    self.reset();
    ++*tracker;
    added.push_back(counter.addListener([&] { ++addedCalls; }));
  });
  counter.bump();
  EXPECT_EQ(addedCalls, 0) << "a listener added during a notification waits for the next one";
  counter.bump();
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(addedCalls, 1);
}

// Cancelling after the notifier is gone does nothing and leaves the handle inactive.
TEST(ChangeNotifierTest, HandlesOutliveTheNotifier) {
  Subscription handle;
  {
    Counter counter;
    handle = counter.addListener([] {});
  }
  handle.cancel();  // nothing left to detach from
  EXPECT_FALSE(handle.active());
}

// The first listener destroys the notifier during bump(), and b is never called.
TEST(ChangeNotifierTest, ListenerMayDestroyTheNotifier) {
  auto counter = std::make_unique<Counter>();
  int later = 0;
  Subscription a = counter->addListener([&] { counter.reset(); });
  Subscription b = counter->addListener([&] { ++later; });
  counter->bump();
  EXPECT_EQ(counter, nullptr);
  EXPECT_EQ(later, 0) << "a destroyed notifier stops notifying";
}

TEST(ChangeNotifierTest, DisposeDetachesEveryListener) {
  Counter counter;
  Subscription a = counter.addListener([] {});
  counter.dispose();
  EXPECT_FALSE(counter.hasListeners());
  EXPECT_TRUE(counter.disposed());
}

// The merged subscription listens on every part. When its handle goes, a has no listeners left, so
// the third bump is not counted.
TEST(MergedListenableTest, HearsEveryPartUntilTheHandleGoes) {
  auto a = std::make_shared<Counter>();
  auto b = std::make_shared<Counter>();
  MergedListenable merged({a, b});
  int calls = 0;
  {
    Subscription s = merged.addListener([&] { ++calls; });
    a->bump();
    b->bump();
  }
  a->bump();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(a->hasListeners());
}

// setValue(1) equals the initial value and the second setValue(2) repeats, so neither notifies.
// The listener reads value() and sees the new value.
TEST(ValueNotifierTest, NotifiesOnlyWhenTheValueChanges) {
  ValueNotifier<int> notifier(1);
  std::vector<int> seen;
  Subscription s = notifier.addListener([&] { seen.push_back(notifier.value()); });
  notifier.setValue(1);
  notifier.setValue(2);
  notifier.setValue(2);
  notifier.setValue(3);
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
  const ValueListenable<int>& listenable = notifier;
  EXPECT_EQ(listenable.value(), 3);
}

}  // namespace
}  // namespace ui
