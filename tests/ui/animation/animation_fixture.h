#pragma once

#include <gtest/gtest.h>

#include "ui/animation/frame_scheduler.h"
#include "ui/async/clock.h"
#include "ui/async/task_runner.h"

namespace ui {

// A fake clock with frames every 10 ms, so frame times are round numbers: a run started at
// time 0 first ticks at 10 ms (elapsed 0) and shows elapsed e at 10 + e ms.
class AnimationFixture : public ::testing::Test {
 protected:
  // Moves the clock to `ms` milliseconds, running every frame on the way.
  void advanceTo(int ms) { runner.advance(milliseconds(ms) - runner.now()); }

  FakeClock clock;
  TaskRunner runner{clock};
  TimerFrameScheduler frames{runner, milliseconds(10)};
};

}  // namespace ui
