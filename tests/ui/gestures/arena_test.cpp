/*
 * Tests GestureArenaManager. Members are added per pointer id, and the arena is then closed and
 * resolved by a lone member, by rejections, by eager acceptance, or by a sweep that hold can delay
 * until release. Forget is also tested. A lone member is declared the winner in a microtask on the
 * runner the manager was given. Member logs each win and loss.
 */
#include "ui/gestures/arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/async/clock.h"
#include "ui/async/task_runner.h"

namespace ui {
namespace {

struct Member : GestureArenaMember {
  Member(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  void acceptGesture(int) override { log.push_back(name + " won"); }
  void rejectGesture(int) override { log.push_back(name + " lost"); }
  std::string name;
  std::vector<std::string>& log;
};

class ArenaTest : public ::testing::Test {
 protected:
  FakeClock clock;
  TaskRunner runner{clock};
  GestureArenaManager arena{&runner};
  // log is declared before a and b because they keep a reference to it.
  std::vector<std::string> log;
  Member a{"a", log};
  Member b{"b", log};
};

// Closing leaves the win pending until the microtasks drain, and after that the arena is gone.
TEST_F(ArenaTest, LoneMemberWinsOnceTheArenaClosesInAMicrotask) {
  arena.add(1, &a);
  arena.close(1);
  EXPECT_TRUE(log.empty());
  runner.drainMicrotasks();
  EXPECT_EQ(log, (std::vector<std::string>{"a won"}));
  EXPECT_FALSE(arena.hasArena(1));
}

// Rejection reports b's loss at once, and a, now alone, wins in the microtask.
TEST_F(ArenaTest, LastMemberStandingWins) {
  arena.add(1, &a);
  GestureArenaEntry entryB = arena.add(1, &b);
  arena.close(1);
  entryB.resolve(GestureDisposition::rejected);
  runner.drainMicrotasks();
  EXPECT_EQ(log, (std::vector<std::string>{"b lost", "a won"}));
}

// An acceptance in an open arena waits and is settled synchronously by close. The loser is told
// before the winner.
TEST_F(ArenaTest, EagerAcceptanceInAnOpenArenaWinsWhenItCloses) {
  arena.add(1, &a);
  GestureArenaEntry entryB = arena.add(1, &b);
  entryB.resolve(GestureDisposition::accepted);
  EXPECT_TRUE(log.empty());
  arena.close(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a lost", "b won"}));
}

// The hold turns sweep into a no-op, and release runs it: the first member added wins.
TEST_F(ArenaTest, SweepGivesTheArenaToTheFirstMemberUnlessHeld) {
  arena.add(1, &a);
  arena.add(1, &b);
  arena.close(1);
  arena.hold(1);
  arena.sweep(1);
  EXPECT_TRUE(log.empty());
  arena.release(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a won", "b lost"}));
}

// Forgetting a gives it no loss callback, and b wins as the last member.
TEST_F(ArenaTest, ForgottenMemberLeavesQuietlyAndTheOtherWins) {
  arena.add(1, &a);
  arena.add(1, &b);
  arena.close(1);
  arena.forget(&a);
  runner.drainMicrotasks();
  EXPECT_EQ(log, (std::vector<std::string>{"b won"}));
}

}  // namespace
}  // namespace ui
