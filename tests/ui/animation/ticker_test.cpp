/*
 * Checks that tickers report the elapsed time since their first frame on the fixture's 10 ms
 * frames. The tests also cover muting, a tick that destroys its own ticker, and a frame callback
 * that cancels a later one in the same frame.
 */
#include "ui/animation/ticker.h"

#include <gtest/gtest.h>

#include <vector>

#include "animation_fixture.h"

namespace ui {
namespace {

class TickerTest : public AnimationFixture {
 protected:
  std::vector<int> elapsedMs;
  std::unique_ptr<Ticker> ticker = frames.createTicker([this](Duration elapsed) {
    elapsedMs.push_back(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  });
};

// Started at 0, the ticker ticks at 10, 20 and 30, giving elapsed times of 0, 10 and 20. After
// stop, no frame stays scheduled.
TEST_F(TickerTest, TicksOncePerFrameWithTimeSinceTheFirstFrame) {
  ticker->start();
  advanceTo(35);
  EXPECT_EQ(elapsedMs, (std::vector<int>{0, 10, 20}));
  ticker->stop();
  advanceTo(100);
  EXPECT_EQ(elapsedMs.size(), 3u);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

// It is muted after the frame at 20 and unmuted after the frame at 60. The silent frames from 30
// to 60 still count, so the frame at 70 reports an elapsed time of 60.
TEST_F(TickerTest, MutedTickerKeepsItsTimeButMakesNoCalls) {
  ticker->start();
  advanceTo(20);
  ticker->setMuted(true);
  EXPECT_TRUE(ticker->isActive());
  EXPECT_FALSE(ticker->isTicking());
  advanceTo(60);
  ticker->setMuted(false);
  advanceTo(70);
  EXPECT_EQ(elapsedMs, (std::vector<int>{0, 10, 60}));
}

TEST_F(TickerTest, CallbackMayDestroyItsTicker) {
  // The callback destroys the ticker while it is ticking. Only one frame may run after that.
  ticker = frames.createTicker([this](Duration) { ticker.reset(); });
  ticker->start();
  advanceTo(50);
  EXPECT_EQ(ticker, nullptr);
  EXPECT_EQ(frames.frameCount(), 1);
}

TEST_F(TickerTest, FrameCallbackMayCancelALaterOneOfTheSameFrame) {
  bool laterRan = false;
  FrameScheduler::CallbackId later = 0;
  // Both callbacks are due in the same frame. later is captured by reference and assigned before
  // the frame runs, so the first callback cancels the right one.
  frames.scheduleFrameCallback([&](TimePoint) { frames.cancelFrameCallback(later); });
  later = frames.scheduleFrameCallback([&](TimePoint) { laterRan = true; });
  advanceTo(10);
  EXPECT_FALSE(laterRan);
}

}  // namespace
}  // namespace ui
