/*
 * Tests Engine, the side a host talks to. It covers buffered platform-message channels and their
 * replies, messages out to the host, system calls, frame callbacks, runApp drawing at the device
 * pixel ratio with MediaQuery data, and pointer dispatch with its error hook. Each test builds its
 * own FakeClock and Engine. Queued work runs through engine.runner(), and drawFrame renders. The
 * helpers bytes() and text() convert between std::string and Engine::Bytes.
 */
#include "ui/embedder/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/async/clock.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/media_query.h"

namespace ui {
namespace {

Engine::Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const Engine::Bytes& b) { return {b.begin(), b.end()}; }

// With a buffer of 2, both messages wait until a handler is set. They are then handed over in
// order before "three". Replies to buffered messages reach their original callbacks, while "three"
// has an empty reply callback and adds nothing.
TEST(EngineTest, MessagesWaitForTheirHandlerAndArriveInOrder) {
  FakeClock clock;
  Engine engine(clock);
  engine.setChannelBufferSize("chan", 2);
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

// No buffer size is set, and "one:" shows that "one" was pushed out by "two" and answered with
// empty bytes. Only "two" reaches the handler, and its reply is "two:ok".
TEST(EngineTest, AFullChannelBufferDropsItsOldestMessageWithTheEmptyReply) {
  FakeClock clock;
  Engine engine(clock);
  std::vector<std::string> replies;
  for (const char* m : {"one", "two"}) {
    engine.handlePlatformMessage("chan", bytes(m), [&replies, m](Engine::Bytes r) {
      replies.push_back(std::string(m) + ":" + text(r));
    });
  }
  engine.runner().runUntilIdle();
  EXPECT_EQ(replies, std::vector<std::string>{"one:"}) << "one message fits by default";
  std::vector<std::string> seen;
  engine.setMessageHandler("chan", [&](Engine::Bytes m, Engine::Reply reply) {
    seen.push_back(text(m));
    // The handler's own follow-up runs before the next buffered message is handed over.
    engine.runner().scheduleMicrotask([&seen] { seen.push_back("follow-up"); });
    reply(bytes("ok"));
  });
  engine.runner().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"two", "follow-up"}));
  EXPECT_EQ(replies, (std::vector<std::string>{"one:", "two:ok"}));
}

TEST(EngineTest, MessagesToTheHostGetTheirReplyOnTheUiThread) {
  FakeClock clock;
  Engine engine(clock);
  std::string got = "none";
  // Without a host every message gets the empty reply.
  engine.sendPlatformMessage("chan", bytes("x"), [&](Engine::Bytes r) { got = text(r); });
  EXPECT_EQ(got, "");
  Engine::Reply pending;
  // The sink keeps the reply in pending. got changes only when the test calls pending itself.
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

// Two live schedule calls produce only one onFrameScheduled. A callback scheduled inside a frame
// keeps a frame scheduled and receives the later frame's time. The cancelled callback would have
// pushed a default TimePoint, and none appears.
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

// Shows the MediaQuery it sees as a coloured box of that size and counts its builds.
class MediaProbe : public StatelessWidget {
 public:
  // seen points at a vector owned by the test, which must outlive the widget.
  struct Args {
    KeyPtr key = {};
    std::vector<MediaQueryData>* seen = nullptr;
  };
  explicit MediaProbe(Args args) : StatelessWidget(args.key), seen_(args.seen) {}
  // Every build appends the MediaQuery data it read, so seen.size() counts the builds.
  WidgetPtr build(BuildContext& context) const override {
    seen_->push_back(MediaQuery::of(context));
    return make<ColoredBox>({.color = Color(0xFF0000FF)});
  }

 private:
  std::vector<MediaQueryData>* seen_;
};

// A logical size of 100 × 50 at ratio 2 gives 200 × 100 pixels. The bottom padding of 5 minus the
// bottom view inset of 3 gives padding 2, while viewPadding keeps 5. The box fills the surface, so
// the corner pixel (199, 99) carries its colour.
TEST(EngineTest, RunAppDrawsAtTheDevicePixelRatioAndFollowsTheViewport) {
  FakeClock clock;
  Engine engine(clock, {.logicalSize = {100, 50},
                        .devicePixelRatio = 2,
                        .padding = EdgeInsets::fromLTRB(0, 10, 0, 5),
                        .viewInsets = EdgeInsets::fromLTRB(0, 0, 0, 3)});
  std::vector<MediaQueryData> seen;
  WidgetPtr app =
      make<MediaProbe>({.seen = &seen});  // constant: only MediaQuery changes rebuild it
  engine.runApp(app);
  EXPECT_TRUE(engine.hasScheduledFrame());
  engine.drawFrame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].size, (Size{100, 50}));
  EXPECT_EQ(seen[0].devicePixelRatio, 2);
  EXPECT_EQ(seen[0].viewPadding.bottom, 5);
  EXPECT_EQ(seen[0].padding.bottom, 2);  // the keyboard covers part of the bottom inset
  EXPECT_EQ(engine.pixelWidth(), 200);
  EXPECT_EQ(engine.pixelHeight(), 100);
  EXPECT_EQ(engine.surface()->pixel(199, 99), Color(0xFF0000FF));
  EXPECT_FALSE(engine.hasScheduledFrame());

  engine.runApp(app);  // the same app again: nothing to rebuild
  engine.drawFrame();
  EXPECT_EQ(seen.size(), 1u);
  // The new size changes MediaQuery, which causes the second build. At ratio 1 the width is 60
  // pixels.
  engine.setViewport({.logicalSize = {60, 40}, .devicePixelRatio = 1});
  engine.drawFrame();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].size, (Size{60, 40}));
  EXPECT_EQ(engine.pixelWidth(), 60);
}

// Align at the top left places the 50 × 50 box over (0, 0) to (50, 50). The tap at (25, 25) hits
// it and the tap at (75, 75) misses, so onTap runs once. Its exception reaches the engine's error
// handler as "tap failed" instead of escaping.
TEST(EngineTest, PointerEventsReachTheWidgetUnderThemAndFailuresTheHook) {
  FakeClock clock;
  Engine engine(clock, {.logicalSize = {100, 100}});
  std::vector<std::string> errors;
  engine.setErrorHandler([&](const ErrorDetails& d) { errors.push_back(d.message()); });
  int taps = 0;
  engine.runApp(make<Align>({
      .alignment = Alignment::topLeft(),
      .child = make<GestureDetector>({
          .onTap =
              [&] {
                ++taps;
                throw std::runtime_error("tap failed");
              },
          .child = make<ColoredBox>(
              {.color = Color(0xFF00FF00), .child = make<SizedBox>({.width = 50, .height = 50})}),
      }),
  }));
  engine.drawFrame();
  for (Offset at : {Offset{25, 25}, Offset{75, 75}}) {
    engine.dispatchPointerEvent(PointerEvent::down(1, at));
    engine.dispatchPointerEvent(PointerEvent::up(1, at));
    // Lets queued work from this tap run before the next pointer goes down.
    engine.runner().runUntilIdle();
  }
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(errors, (std::vector<std::string>{"tap failed"}));
}

}  // namespace
}  // namespace ui
