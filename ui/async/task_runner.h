#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ui/async/clock.h"

namespace ui {

// The UI thread's event loop: a FIFO of tasks, a microtask queue drained completely after each
// task, and timers ordered by due time and then by the order they were started. Tasks may be
// posted from any thread; everything else belongs to the thread that made the runner.
class TaskRunner {
 public:
  using Callback = std::function<void()>;
  using TimerId = std::uint64_t;
  using ErrorHandler = std::function<void(std::exception_ptr)>;

  explicit TaskRunner(Clock& clock);
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // The runner made on this thread (the first one still alive), or null.
  static TaskRunner* current();

  Clock& clock() const { return clock_; }
  TimePoint now() const { return clock_.now(); }
  bool isRunnerThread() const { return std::this_thread::get_id() == thread_; }

  // Queues a task. Safe from any thread; wakes a runner waiting in waitForWork and calls the
  // wake-up handler so that a host loop can come round.
  void post(Callback task);
  // Queues a microtask, run before the next task. Runner thread only.
  void scheduleMicrotask(Callback microtask);
  // Runs `callback` as a task once `delay` has passed on the runner's clock.
  TimerId startTimer(Duration delay, Callback callback);
  // Forgets a timer that has not fired yet; a fired or unknown id is ignored.
  void cancelTimer(TimerId id);

  // Runs every queued microtask, including those queued meanwhile.
  void drainMicrotasks();
  // Runs one task (due timers count as tasks) and then the microtasks; false if none was ready.
  bool runOnce();
  // Runs tasks, microtasks and due timers until nothing is ready at the current time.
  void runUntilIdle();
  // Fake clocks only: moves time forward by `by`, stopping at each timer's due time in order
  // and running everything that becomes ready on the way.
  void advance(Duration by);
  // Blocks until a task is posted, a timer falls due or `deadline` passes (real clocks).
  void waitForWork(std::optional<TimePoint> deadline);

  bool hasReadyWork() const;
  std::size_t pendingTimerCount() const { return timers_.size(); }
  std::optional<TimePoint> nextTimerDue() const;

  // Called with failures that escape a task or microtask. Without one they propagate to the
  // caller of runOnce / runUntilIdle / drainMicrotasks.
  void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
  // Called (on the posting thread) whenever post() queues a task.
  void setWakeUpHandler(std::function<void()> handler);

 private:
  void promoteDueTimers();
  void invoke(Callback& callback);

  Clock& clock_;
  std::thread::id thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Callback> tasks_;           // guarded by mutex_
  std::function<void()> wakeUpHandler_;  // guarded by mutex_
  std::deque<Callback> microtasks_;
  std::map<std::pair<TimePoint, TimerId>, Callback> timers_;
  std::map<TimerId, TimePoint> timerDue_;
  TimerId nextTimerId_ = 1;
  ErrorHandler errorHandler_;
  bool shuttingDown_ = false;
};

}  // namespace ui
