/*
 * Exercises Promise, Future and coroutine Task together. Covered are awaiting futures and other
 * tasks, how errors travel to the awaiter, then() mapping, completion from a worker thread,
 * fake-clock delays, freeing of abandoned frames, and when awaiting an rvalue moves the value
 * instead of copying it. No task is handed the runner directly. The fixture builds a TaskRunner on
 * a FakeClock, and each test completes a promise and then calls runUntilIdle or advance on that
 * runner so the pending continuations run.
 */
#include "ui/async/future.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ui/async/task.h"

namespace ui {
namespace {

// The clock is declared before the runner because members are built in declaration order, and the
// runner is constructed from the clock.
struct FutureTest : ::testing::Test {
  FakeClock clock;
  TaskRunner runner{clock};
};

// Reads what() by rethrowing the stored exception. Only errors derived from std::exception are
// caught here; any other kind propagates out of the helper.
std::string messageOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  }
}

// Suspends until a completes, then adds b. The test passes a Task as a, so a Task converts to a
// Future<int>: 40 + 2 gives 42, and that result + 10 gives 52.
Task<int> addLater(Future<int> a, int b) {
  int value = co_await a;
  co_return value + b;
}

// The throw comes only after the coroutine resumes from the await, so the error is stored in the
// task instead of reaching whoever started it.
Task<int> failAfterAwait(Future<int> a) {
  co_await a;
  throw std::runtime_error("boom");
}

// The inner task's stored error is rethrown at this co_await and caught here, which yields "caught
// boom". The final co_return runs only if the inner task succeeds.
Task<std::string> catchFromInner(Future<int> a) {
  try {
    co_await failAfterAwait(a);
  } catch (const std::exception& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "not reached";
}

// Counts the copies made of it; a moved-from one is no longer intact.
struct Counted {
  explicit Counted(int* copies) : copies(copies) {}
  // Only copies bump the shared counter. A move takes intact and leaves false behind, so an intact
  // final object was reached through copies or moves but never read from a moved-from shell.
  Counted(const Counted& other) : copies(other.copies), intact(other.intact) { ++*copies; }
  Counted(Counted&& other) noexcept
      : copies(other.copies), intact(std::exchange(other.intact, false)) {}
  // With assignment deleted, values can only travel by construction, so every copy shows in the
  // counter.
  Counted& operator=(const Counted&) = delete;
  Counted& operator=(Counted&&) = delete;

  int* copies;
  bool intact = true;
};

// passOn awaits its future as an rvalue, while passOnCopy below awaits it as an lvalue.
Task<Counted> passOn(Future<Counted> future) { co_return co_await std::move(future); }
Task<Counted> passOnCopy(Future<Counted> future) { co_return co_await future; }

TEST_F(FutureTest, TasksAwaitFuturesAndOtherTasks) {
  Promise<int> source;
  Task<int> task = addLater(source.future(), 2);
  Task<int> outer = addLater(task, 10);
  // The source has no value yet, so neither coroutine can finish.
  EXPECT_FALSE(task.isCompleted());
  source.setValue(40);
  runner.runUntilIdle();
  ASSERT_TRUE(outer.isCompleted());
  EXPECT_EQ(task.get(), 42);
  EXPECT_EQ(outer.get(), 52);
}

TEST_F(FutureTest, ExceptionsReachTheAwaiter) {
  // The future is already ready, but the runner must still run before the task completes.
  Task<std::string> task = catchFromInner(Future<int>::ready(1));
  runner.runUntilIdle();
  ASSERT_TRUE(task.isCompleted());
  EXPECT_EQ(task.get(), "caught boom");

  Task<int> failing = failAfterAwait(Future<int>::ready(1));
  runner.runUntilIdle();
  ASSERT_TRUE(failing.hasError());
  EXPECT_EQ(messageOf(failing.error()), "boom");
  // get() rethrows the stored error instead of returning a value.
  EXPECT_THROW(failing.get(), std::runtime_error);
}

TEST_F(FutureTest, AwaitingACompletedFutureStillYieldsOnce) {
  std::vector<std::string> log;
  // The body runs synchronously up to its first co_await, so "before await" is logged before the
  // caller's line. The rest waits for the runner even though the future is ready.
  auto body = [](std::vector<std::string>* out) -> Task<void> {
    out->push_back("before await");
    co_await Future<int>::ready(7);
    out->push_back("after await");
  };
  Task<void> task = body(&log);
  log.push_back("caller continues");
  EXPECT_FALSE(task.isCompleted());
  runner.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"before await", "caller continues", "after await"}));
  EXPECT_TRUE(task.isCompleted());
}

// then() on a failed future skips the mapper and carries the error on, and an exception thrown by
// the mapper becomes the new future's error. Both ok.future() calls attach to the same promise.
TEST_F(FutureTest, ThenMapsValuesAndPassesFailuresThrough) {
  Promise<int> ok;
  Promise<int> bad;
  auto doubled = ok.future().then([](int v) { return v * 2; });
  auto passed = bad.future().then([](int v) { return v * 2; });
  auto thrown = ok.future().then([](int) -> int { throw std::runtime_error("in then"); });
  ok.setValue(21);
  bad.setError(std::make_exception_ptr(std::runtime_error("bad")));
  runner.runUntilIdle();
  EXPECT_EQ(doubled.get(), 42);
  EXPECT_EQ(messageOf(passed.error()), "bad");
  EXPECT_EQ(messageOf(thrown.error()), "in then");
}

TEST_F(FutureTest, CompletionFromAWorkerThreadContinuesOnTheRunner) {
  Promise<std::string> promise;
  auto runnerThread = std::this_thread::get_id();
  std::thread::id continuedOn;
  // This callback has to run on the test thread, because it is compared with runnerThread below.
  promise.future().onComplete(
      [&](const Future<std::string>&) { continuedOn = std::this_thread::get_id(); });
  // The promise is captured by copy and the lambda is mutable so setValue can be called. The copy
  // completes the same state that the test reads.
  std::thread worker([promise]() mutable { promise.setValue("from worker"); });
  worker.join();
  EXPECT_FALSE(promise.future().isCompleted());  // posted, not yet run
  runner.runUntilIdle();
  EXPECT_EQ(promise.future().get(), "from worker");
  EXPECT_EQ(continuedOn, runnerThread);
}

// The Task returned by later() is discarded, yet the coroutine still runs to the end. advance()
// runs due work itself: 299 ms falls short of 300, and 1 ms more reaches it exactly.
TEST_F(FutureTest, DelayCompletesWhenTheFakeClockPassesIt) {
  auto later = [](std::vector<int>* out) -> Task<void> {
    co_await delay(milliseconds(300));
    out->push_back(1);
  };
  std::vector<int> out;
  later(&out);
  runner.advance(milliseconds(299));
  EXPECT_TRUE(out.empty());
  runner.advance(milliseconds(1));
  EXPECT_EQ(out, std::vector<int>{1});
}

TEST_F(FutureTest, AbandonedPromiseReleasesTheWaitingCoroutine) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  // alive is moved into the coroutine parameter, so the frame holds the only strong reference.
  // watch can expire only when that frame is destroyed.
  Task<int> task = [](std::shared_ptr<int> held) -> Task<int> {
    Promise<int> never;
    Future<int> f = never.future();
    never = Promise<int>();  // the only producer goes away
    co_return co_await f + *held;
  }(std::move(alive));
  runner.runUntilIdle();
  EXPECT_FALSE(task.isCompleted());
  EXPECT_TRUE(watch.expired()) << "the suspended frame and its parameters were freed";
}

// Only the first case moves the value all the way through, with no copies. An lvalue await, a
// second live Future copy, or a promise that can still hand out the future each cost exactly one
// copy.
TEST_F(FutureTest, AwaitingAnRvalueMovesTheValueOnlyWhenNothingElseCanReadIt) {
  int copies = 0;
  // The only handle, its promise gone: moved through, and so is the task's own result.
  Task<Counted> sole = passOn(Future<Counted>::ready(Counted(&copies)));
  runner.runUntilIdle();
  ASSERT_TRUE(sole.isCompleted());
  EXPECT_TRUE(sole.get().intact);
  EXPECT_EQ(copies, 0);

  // Awaited as an lvalue: copied.
  Task<Counted> lvalue = passOnCopy(Future<Counted>::ready(Counted(&copies)));
  runner.runUntilIdle();
  EXPECT_TRUE(lvalue.get().intact);
  EXPECT_EQ(copies, 1);

  // Another copy of the future still reads it: copied.
  copies = 0;
  Future<Counted> shared = Future<Counted>::ready(Counted(&copies));
  Task<Counted> beside = passOn(shared);
  runner.runUntilIdle();
  EXPECT_TRUE(beside.get().intact);
  // shared is still intact, so passOn copied the value instead of moving it out from under this
  // handle.
  EXPECT_TRUE(shared.get().intact);
  EXPECT_EQ(copies, 1);

  // A promise that can still hand out the future: copied.
  copies = 0;
  Promise<Counted> promise;
  Task<Counted> early = passOn(promise.future());
  promise.setValue(Counted(&copies));
  runner.runUntilIdle();
  EXPECT_TRUE(early.get().intact);
  EXPECT_TRUE(promise.future().get().intact);
  EXPECT_EQ(copies, 1);
}

}  // namespace
}  // namespace ui
