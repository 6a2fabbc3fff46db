/*
 * Runs the UI thread's event loop. Posted tasks sit in a deque guarded by mutex_, while microtasks
 * and timers sit in unlocked containers used from the runner thread. runOnce drains microtasks,
 * moves due timers onto the end of the task queue, runs one task and drains microtasks again, so a
 * fired timer waits behind tasks that were already queued. Timers are keyed by (due time, id), and
 * a second map from id to due time lets cancelTimer rebuild that key. Every callback goes through
 * invoke, which hands exceptions to the error handler when one is set.
 */
#include "ui/async/task_runner.h"

#include <cassert>

namespace ui {
namespace {
// Per-thread pointer to the first live runner made on this thread; current() returns it.
thread_local TaskRunner* tCurrent = nullptr;
}  // namespace

TaskRunner::TaskRunner(Clock& clock) : clock_(clock), thread_(std::this_thread::get_id()) {
  // A second runner made on the same thread leaves the pointer on the older one.
  if (tCurrent == nullptr) tCurrent = this;
}

TaskRunner::~TaskRunner() {
  // Dropping a queued callback can drop the last owner of a suspended coroutine, whose
  // destruction may try to queue more work; refuse it and clear until everything is gone.
  shuttingDown_ = true;
  for (;;) {
    std::deque<Callback> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    auto microtasks = std::move(microtasks_);
    microtasks_.clear();
    auto timers = std::move(timers_);
    timers_.clear();
    timerDue_.clear();
    // The containers moved out in this pass are destroyed at its end; a pass that found all three
    // empty means no destructor queued more work.
    if (tasks.empty() && microtasks.empty() && timers.empty()) break;
  }
  // Cleared only if it still names this runner, so another runner's registration is left alone.
  if (tCurrent == this) tCurrent = nullptr;
}

TaskRunner* TaskRunner::current() { return tCurrent; }

void TaskRunner::post(Callback task) {
  // The handler is copied under the lock and called after the lock is released, so a handler that
  // posts again does not block on the non-recursive mutex_.
  std::function<void()> wakeUp;
  {
    std::lock_guard lock(mutex_);
    if (shuttingDown_) return;
    tasks_.push_back(std::move(task));
    wakeUp = wakeUpHandler_;
  }
  wake_.notify_all();
  if (wakeUp) wakeUp();
}

void TaskRunner::setWakeUpHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeUpHandler_ = std::move(handler);
}

void TaskRunner::scheduleMicrotask(Callback microtask) {
  assert(isRunnerThread() && "microtasks belong to the runner's thread");
  if (shuttingDown_) return;
  microtasks_.push_back(std::move(microtask));
}

TaskRunner::TimerId TaskRunner::startTimer(Duration delay, Callback callback) {
  assert(isRunnerThread() && "timers belong to the runner's thread");
  // A negative delay is clamped to zero, so the timer is due at once and the next runOnce promotes
  // it.
  if (delay < Duration::zero()) delay = Duration::zero();
  TimerId id = nextTimerId_++;
  // While shutting down, the caller still gets a fresh id but nothing is stored, so cancelling
  // that id later does nothing.
  if (shuttingDown_) return id;
  TimePoint due = clock_.now() + delay;
  // Ids only grow, so timers with equal due times fire in start order: two 10 ms timers started at
  // the same now get keys (t+10, 1) and (t+10, 2).
  timers_.emplace(std::make_pair(due, id), std::move(callback));
  timerDue_.emplace(id, due);
  wake_.notify_all();
  return id;
}

void TaskRunner::cancelTimer(TimerId id) {
  auto it = timerDue_.find(id);
  // A fired timer is unknown here, because promoteDueTimers erases its id when moving it to the
  // task queue.
  if (it == timerDue_.end()) return;
  // Move the callback out before erasing: its destruction may touch the timer maps.
  auto node = timers_.extract(std::make_pair(it->second, id));
  timerDue_.erase(it);
}

void TaskRunner::invoke(Callback& callback) {
  if (!errorHandler_) {
    callback();
    return;
  }
  try {
    callback();
  } catch (...) {
    errorHandler_(std::current_exception());
  }
}

void TaskRunner::drainMicrotasks() {
  // The queue is checked again after each microtask, so microtasks queued by a running one run in
  // this same drain.
  while (!microtasks_.empty()) {
    // Popped before it runs, so a microtask that throws is not run a second time by the next
    // drain.
    Callback microtask = std::move(microtasks_.front());
    microtasks_.pop_front();
    invoke(microtask);
  }
}

void TaskRunner::promoteDueTimers() {
  TimePoint now = clock_.now();
  // The clock is read once: a timer due exactly at that time is promoted, and later ones stay in
  // timers_.
  while (!timers_.empty() && timers_.begin()->first.first <= now) {
    auto node = timers_.extract(timers_.begin());
    timerDue_.erase(node.key().second);
    // The lock is taken per push because other threads may be posting to tasks_ at the same
    // moment.
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(node.mapped()));
  }
}

bool TaskRunner::runOnce() {
  assert(isRunnerThread() && "the runner runs on its own thread");
  // Draining first runs microtasks queued outside any task before the next task starts.
  drainMicrotasks();
  promoteDueTimers();
  Callback task;
  {
    std::lock_guard lock(mutex_);
    // A false result can still follow microtasks that ran in the first drain.
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  invoke(task);
  drainMicrotasks();
  return true;
}

void TaskRunner::runUntilIdle() {
  while (runOnce()) {
  }
}

void TaskRunner::advance(Duration by) {
  assert(clock_.isFake() && "only a fake clock can be advanced");
  auto& fake = static_cast<FakeClock&>(clock_);
  // The target is fixed before anything runs. Example: from 0 with timers at 5 and 12 and by = 10,
  // the clock stops at 5, runs everything ready, skips 12 and ends at 10.
  TimePoint target = fake.now() + by;
  runUntilIdle();
  for (;;) {
    auto due = nextTimerDue();
    if (!due || *due > target) break;
    // A due time already in the past, such as a zero-delay timer, leaves the clock where it is,
    // because setNow refuses to go back.
    if (*due > fake.now()) fake.setNow(*due);
    runUntilIdle();
  }
  if (target > fake.now()) fake.setNow(target);
  runUntilIdle();
}

void TaskRunner::waitForWork(std::optional<TimePoint> deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Pending microtasks count as work, so the caller never sleeps while microtasks are left to
    // run.
    if (!tasks_.empty() || !microtasks_.empty()) return;
    std::optional<TimePoint> until = deadline;
    if (!timers_.empty()) {
      TimePoint due = timers_.begin()->first.first;
      // The wait ends at the earlier of the caller's deadline and the first timer's due time.
      if (!until || due < *until) until = due;
    }
    TimePoint now = clock_.now();
    if (until && *until <= now) return;
    if (clock_.isFake()) return;  // fake time never passes by itself
    if (until) {
      // A wake-up from a post, a new timer or a spurious wake comes back to the loop, which then
      // checks again.
      wake_.wait_for(lock, *until - now);
    } else {
      wake_.wait(lock);
    }
    if (!tasks_.empty()) return;
  }
}

bool TaskRunner::hasReadyWork() const {
  if (!microtasks_.empty()) return true;
  // A due timer counts as ready although it is still in timers_; runOnce moves it to tasks_.
  if (!timers_.empty() && timers_.begin()->first.first <= clock_.now()) return true;
  std::lock_guard lock(mutex_);
  return !tasks_.empty();
}

std::optional<TimePoint> TaskRunner::nextTimerDue() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

}  // namespace ui
