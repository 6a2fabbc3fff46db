#include "ui/embedder/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/async/clock.h"

namespace ui {
namespace {

Engine::Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const Engine::Bytes& b) { return {b.begin(), b.end()}; }

TEST(EngineTest, MessagesWaitForTheirHandlerAndArriveInOrder) {
  FakeClock clock;
  Engine engine(clock);
  std::vector<std::string> replies;
  for (const char* m : {"one", "two"}) {
    engine.handlePlatformMessage("chan", bytes(m),
                                 [&](Engine::Bytes r) { replies.push_back(text(r)); });
  }
  engine.runner().runUntilIdle();
  EXPECT_EQ(engine.bufferedMessageCount("chan"), 2u);
  std::vector<std::string> seen;
  engine.setMessageHandler("chan", [&](Engine::Bytes m, Engine::Reply reply) {
    seen.push_back(text(m));
    reply(bytes("re:" + text(m)));
  });
  engine.handlePlatformMessage("chan", bytes("three"), {});
  engine.runner().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(replies, (std::vector<std::string>{"re:one", "re:two"}));
  EXPECT_EQ(engine.bufferedMessageCount("chan"), 0u);
}

TEST(EngineTest, MessagesToTheHostGetTheirReplyOnTheUiThread) {
  FakeClock clock;
  Engine engine(clock);
  std::string got = "none";
  // Without a host every message gets the empty reply.
  engine.sendPlatformMessage("chan", bytes("x"), [&](Engine::Bytes r) { got = text(r); });
  EXPECT_EQ(got, "");
  Engine::Reply pending;
  engine.setHostMessageSink([&](const std::string& channel, Engine::Bytes m, Engine::Reply r) {
    EXPECT_EQ(channel, "chan");
    EXPECT_EQ(text(m), "ping");
    pending = std::move(r);
  });
  engine.sendPlatformMessage("chan", bytes("ping"), [&](Engine::Bytes r) { got = text(r); });
  ASSERT_TRUE(pending);
  pending(bytes("pong"));
  EXPECT_EQ(got, "pong");
}

TEST(EngineTest, SystemCallsReachTheHost) {
  FakeClock clock;
  Engine engine(clock);
  int pops = 0;
  std::vector<StatusBarStyle> styles;
  engine.setOnSystemNavigatorPop([&] { ++pops; });
  engine.setOnStatusBarStyle([&](StatusBarStyle s) { styles.push_back(s); });
  engine.systemNavigatorPop();
  engine.setStatusBarStyle(StatusBarStyle::light);
  engine.setStatusBarStyle(StatusBarStyle::light);  // unchanged: not sent again
  engine.setStatusBarStyle(StatusBarStyle::dark);
  EXPECT_EQ(pops, 1);
  EXPECT_EQ(styles, (std::vector<StatusBarStyle>{StatusBarStyle::light, StatusBarStyle::dark}));
}

TEST(EngineTest, FrameCallbacksRunOnceWithTheFrameTime) {
  FakeClock clock;
  Engine engine(clock);
  int scheduled = 0;
  engine.setOnFrameScheduled([&] { ++scheduled; });
  std::vector<TimePoint> times;
  engine.scheduleFrameCallback([&](TimePoint t) {
    times.push_back(t);
    // Asked for during a frame: runs in the next one.
    engine.scheduleFrameCallback([&](TimePoint t2) { times.push_back(t2); });
  });
  auto cancelled = engine.scheduleFrameCallback([&](TimePoint) { times.push_back({}); });
  engine.cancelFrameCallback(cancelled);
  EXPECT_EQ(scheduled, 1);
  engine.drawFrame(milliseconds(16));
  EXPECT_TRUE(engine.hasScheduledFrame());
  engine.drawFrame(milliseconds(32));
  EXPECT_EQ(times, (std::vector<TimePoint>{milliseconds(16), milliseconds(32)}));
  EXPECT_FALSE(engine.hasScheduledFrame());
}

}  // namespace
}  // namespace ui
