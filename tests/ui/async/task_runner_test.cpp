/*
 * Tests TaskRunner ordering. After each posted task, microtasks drain completely, including ones
 * scheduled by other microtasks. Timers fire by due time and then by start order, and advance()
 * steps the clock to each due time. A cross-thread post calls the wake-up handler, and thrown
 * errors go to the error handler. The fixture's note() builds a callback that appends a label to
 * log.
 */
#include "ui/async/task_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ui {
namespace {

struct RunnerFixture : ::testing::Test {
  FakeClock clock;
  TaskRunner runner{clock};
  std::vector<std::string> log;
  std::function<void()> note(std::string what) {
    // The callback captures this, so it must not outlive the fixture.
    return [this, what] { log.push_back(what); };
  }
};

using TaskRunnerTest = RunnerFixture;

// task1 runs, then micro1 and micro1.1 drain before task2 starts. task3, posted during task1,
// queues behind task2, so it runs after micro2.
TEST_F(TaskRunnerTest, MicrotasksDrainCompletelyAfterEachTask) {
  runner.post([this] {
    log.push_back("task1");
    runner.scheduleMicrotask([this] {
      log.push_back("micro1");
      runner.scheduleMicrotask(note("micro1.1"));
    });
    runner.post(note("task3"));
  });
  runner.post([this] {
    log.push_back("task2");
    runner.scheduleMicrotask(note("micro2"));
  });
  runner.runUntilIdle();
  EXPECT_EQ(log,
            (std::vector<std::string>{"task1", "micro1", "micro1.1", "task2", "micro2", "task3"}));
}

// The 0 ms timer fires in runUntilIdle without any clock movement, and 10 ms fires within 29 ms.
// Both 30 ms timers fire at exactly 30 in start order, and the cancelled 20 ms timer never runs.
TEST_F(TaskRunnerTest, TimersRunByDueTimeThenByStartOrder) {
  runner.startTimer(milliseconds(30), note("30a"));
  runner.startTimer(milliseconds(10), note("10"));
  runner.startTimer(milliseconds(30), note("30b"));
  auto cancelled = runner.startTimer(milliseconds(20), note("20"));
  runner.startTimer(milliseconds(0), note("0"));
  runner.cancelTimer(cancelled);

  runner.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"0"});
  runner.advance(milliseconds(29));
  EXPECT_EQ(log, (std::vector<std::string>{"0", "10"}));
  runner.advance(milliseconds(1));
  EXPECT_EQ(log, (std::vector<std::string>{"0", "10", "30a", "30b"}));
  EXPECT_EQ(runner.pendingTimerCount(), 0u);
}

// The nested 5 ms timer starts at 10 ms and fires at 15, not relative to the final 100. Counts
// read 10000 at 10 ms, so clock.now().count() is in microseconds.
TEST_F(TaskRunnerTest, AdvanceStopsAtEachTimerSoNestedTimersSeeTheirOwnTime) {
  std::vector<long> firedAt;
  runner.startTimer(milliseconds(10), [&] {
    firedAt.push_back(clock.now().count());
    runner.startTimer(milliseconds(5), [&] { firedAt.push_back(clock.now().count()); });
  });
  runner.startTimer(milliseconds(40), [&] { firedAt.push_back(clock.now().count()); });
  runner.advance(milliseconds(100));
  EXPECT_EQ(firedAt, (std::vector<long>{10000, 15000, 40000}));
  EXPECT_EQ(clock.now(), milliseconds(100));
}

// Uses a real clock and a separate runner. A single post from the worker thread must call the
// wake-up handler exactly once.
TEST_F(TaskRunnerTest, PostFromAnotherThreadWakesTheRunner) {
  RealClock real;
  TaskRunner realRunner(real);
  std::atomic<int> wakeUps{0};
  realRunner.setWakeUpHandler([&] { wakeUps++; });
  bool ran = false;
  std::thread worker([&] { realRunner.post([&] { ran = true; }); });
  realRunner.waitForWork(std::nullopt);
  worker.join();
  realRunner.runUntilIdle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(wakeUps.load(), 1);
}

// Both the task's throw and the microtask's throw reach the handler in order, and the later
// "after" task still runs.
TEST_F(TaskRunnerTest, FailuresGoToTheErrorHandlerAndTheLoopGoesOn) {
  std::vector<std::string> errors;
  runner.setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      errors.push_back(ex.what());
    }
  });
  runner.post([] { throw std::runtime_error("task"); });
  runner.post([this] { runner.scheduleMicrotask([] { throw std::runtime_error("micro"); }); });
  runner.post(note("after"));
  runner.runUntilIdle();
  EXPECT_EQ(errors, (std::vector<std::string>{"task", "micro"}));
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace ui
