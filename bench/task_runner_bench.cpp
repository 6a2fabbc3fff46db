#include <benchmark/benchmark.h>

#include "ui/async/task.h"

namespace {

ui::Task<int> addOne(ui::Future<int> f) { co_return co_await f + 1; }

// Baseline: a task posted and run, with no coroutine in it.
void BM_PostAndRun(benchmark::State& state) {
  ui::FakeClock clock;
  ui::TaskRunner runner(clock);
  int sum = 0;
  for (auto _ : state) {
    runner.post([&sum] { sum++; });
    runner.runUntilIdle();
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PostAndRun);

// A coroutine awaiting a completed future: one frame and one microtask per await.
void BM_AwaitReadyFuture(benchmark::State& state) {
  ui::FakeClock clock;
  ui::TaskRunner runner(clock);
  for (auto _ : state) {
    auto task = addOne(ui::Future<int>::ready(1));
    runner.runUntilIdle();
    benchmark::DoNotOptimize(task.get());
  }
}
BENCHMARK(BM_AwaitReadyFuture);

}  // namespace
