#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/box/box.h"
#include "platform/box/box_frame.h"
#include "platform/box/box_store.h"
#include "platform/box/type_adapter.h"
#include "ui/async/future.h"

namespace {

constexpr int kFrames = 10'000;

std::filesystem::path scratchDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("velk-box-bench-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

platform::BoxValue sampleValue(int i) {
  return platform::BoxValue(std::string("keys of update ") + std::to_string(i) +
                            " with an API key and a user id of ordinary length");
}

// Baseline: the same frame bytes written with one write call each.
void BM_RawWrites(benchmark::State& state) {
  auto dir = scratchDir("raw");
  platform::AdapterRegistry adapters;
  for (auto _ : state) {
    int fd = ::open((dir / "raw.hive").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (int i = 0; i < kFrames; ++i) {
      auto value = sampleValue(i);
      auto frame = platform::encodeFrame(platform::BoxKey(std::string("k") + std::to_string(i)),
                                         &value, &adapters);
      if (::write(fd, frame.data(), frame.size()) != ssize_t(frame.size())) std::abort();
    }
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RawWrites)->Unit(benchmark::kMillisecond);

// The store: puts queued on the UI thread, appended by the box's worker, completions posted back.
// Every key is new, so no frame is superseded and no compaction runs: this measures appending.
void BM_BoxAppends(benchmark::State& state) {
  ui::RealClock clock;
  ui::TaskRunner runner(clock);
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = scratchDir("store");
    auto store = std::make_unique<platform::BoxStore>(runner);
    store->init(dir);
    auto opened = store->openBox("bench");
    while (!opened.isCompleted()) {
      runner.waitForWork(std::nullopt);
      runner.runUntilIdle();
    }
    auto box = opened.get();
    state.ResumeTiming();
    ui::Future<void> last;
    for (int i = 0; i < kFrames; ++i) {
      last = box->put(platform::BoxKey(std::string("k") + std::to_string(i)), sampleValue(i));
    }
    while (!last.isCompleted()) {
      runner.waitForWork(clock.now() + std::chrono::milliseconds(10));
      runner.runUntilIdle();
    }
    state.PauseTiming();
    store.reset();
    runner.runUntilIdle();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BoxAppends)->Unit(benchmark::kMillisecond);

}  // namespace
