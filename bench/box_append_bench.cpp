// Appending 10,000 new keys to a box, against writing the same bytes straight to a file:
// - BM_BoxAppends: puts queued on the UI thread, appended by the box's worker (which takes what is
//   queued at once and writes it in one call), completions posted back;
// - BM_RawWrites, the baseline: the bytes the box wrote, in a file of its own, with as many write
//   calls of the same sizes as the box made (taken from a run of the box before timing).
// Both report write_calls per iteration. The program is linked with --wrap=write, so the write
// calls of our own code pass through a counter here; libraries' own writes do not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/box/box.h"
#include "platform/box/box_store.h"
#include "ui/async/future.h"

extern "C" ssize_t __real_write(int fd, const void* data, size_t size);

namespace {

constexpr int kFrames = 10'000;

// The sizes of the write calls made to one file descriptor while it is watched.
struct WriteLog {
  std::atomic<int> fd{-1};
  std::mutex mutex;
  std::vector<std::size_t> sizes;
};
WriteLog writeLog;

}  // namespace

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
  if (fd >= 0 && fd == writeLog.fd.load(std::memory_order_relaxed)) {
    std::lock_guard lock(writeLog.mutex);
    writeLog.sizes.push_back(size);
  }
  return __real_write(fd, data, size);
}

namespace {

platform::BoxValue sampleValue(int i) {
  return platform::BoxValue(std::string("keys of update ") + std::to_string(i) +
                            " with an API key and a user id of ordinary length");
}

// The descriptor this process holds open on `path` for writing (the box's append handle).
int writeDescriptorOf(const std::filesystem::path& path) {
  const std::filesystem::path target = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) != target || ec) continue;
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return fd;
  }
  return -1;
}

// One box in a folder of its own, opened (untimed) and watched for its write calls.
class BoxRun {
 public:
  explicit BoxRun(ui::TaskRunner& runner, ui::Clock& clock)
      : runner_(runner), clock_(clock), dir_("box-store") {
    store_ = std::make_unique<platform::BoxStore>(runner_);
    store_->init(dir_.path());
    auto opened = store_->openBox("bench");
    while (!opened.isCompleted()) {
      runner_.waitForWork(std::nullopt);
      runner_.runUntilIdle();
    }
    box_ = opened.get();
    std::lock_guard lock(writeLog.mutex);
    writeLog.sizes.clear();
    writeLog.fd = writeDescriptorOf(dir_.path() / "bench.hive");
  }

  ~BoxRun() {
    writeLog.fd = -1;
    box_.reset();
    store_.reset();
    runner_.runUntilIdle();
  }

  bool watched() const { return writeLog.fd >= 0; }

  // Puts every key and waits for the last completion.
  void append() {
    ui::Future<void> last;
    for (int i = 0; i < kFrames; ++i) {
      last = box_->put(platform::BoxKey(std::string("k") + std::to_string(i)), sampleValue(i));
    }
    while (!last.isCompleted()) {
      runner_.waitForWork(clock_.now() + std::chrono::milliseconds(10));
      runner_.runUntilIdle();
    }
  }

  std::vector<std::size_t> writes() const {
    std::lock_guard lock(writeLog.mutex);
    return writeLog.sizes;
  }

  std::vector<char> fileBytes() const {
    std::ifstream in(dir_.path() / "bench.hive", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  ui::TaskRunner& runner_;
  ui::Clock& clock_;
  bench::ScratchDir dir_;
  std::unique_ptr<platform::BoxStore> store_;
  std::shared_ptr<platform::Box> box_;
};

// Baseline: the bytes and the write calls of one run of the box.
void BM_RawWrites(benchmark::State& state) {
  std::vector<std::size_t> writes;
  std::vector<char> bytes;
  {
    ui::RealClock clock;
    ui::TaskRunner runner(clock);
    BoxRun run(runner, clock);
    if (!run.watched()) {
      state.SkipWithError("the box's file is not open for writing");
      return;
    }
    run.append();
    writes = run.writes();
    bytes = run.fileBytes();
  }
  std::size_t written = 0;
  for (std::size_t size : writes) written += size;
  if (writes.empty() || written != bytes.size()) {
    state.SkipWithError("the box's write calls do not add up to its file");
    return;
  }
  bench::ScratchDir dir("box-raw");
  for (auto _ : state) {
    int fd = ::open((dir.path() / "raw.hive").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* at = bytes.data();
    for (std::size_t size : writes) {
      if (__real_write(fd, at, size) != ssize_t(size)) std::abort();
      at += size;
    }
    ::close(fd);
  }
  state.counters["write_calls"] = double(writes.size());
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RawWrites)->Unit(benchmark::kMillisecond);

// The store: puts queued on the UI thread, appended by the box's worker, completions posted back.
// Every key is new, so no frame is superseded and no compaction runs: this measures appending.
void BM_BoxAppends(benchmark::State& state) {
  ui::RealClock clock;
  ui::TaskRunner runner(clock);
  double writeCalls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<BoxRun>(runner, clock);
    if (!run->watched()) {
      state.SkipWithError("the box's file is not open for writing");
      break;
    }
    state.ResumeTiming();
    run->append();
    state.PauseTiming();
    writeCalls += double(run->writes().size());
    run.reset();
    state.ResumeTiming();
  }
  state.counters["write_calls"] =
      benchmark::Counter(writeCalls, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BoxAppends)->Unit(benchmark::kMillisecond);

}  // namespace
