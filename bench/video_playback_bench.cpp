// Video playback of the committed 12.8 s H.264 clip (160x90, 10 fps, tests/fixtures/media)
// against bare FFmpeg on the same file in the same run:
// - BM_TimeToFirstFrame: from making a controller on the local file to its first frame being
//   shown on the UI thread; baseline BM_BareFirstFrame (open, probe and decode up to the first
//   picture, on a new thread as the decoder does).
// - BM_PlaybackThroughController: the whole clip played through the controller on a fake clock
//   moved a frame at a time as soon as the decoder has caught up, so no time goes to waiting for
//   real time; baselines BM_BareDecode (demux and decode every frame) and
//   BM_BareDecodeAndConvert (the same plus the conversion to BGRA the decoder also does).
// Compare the counters: cpu_ms_per_playback_s is the process CPU time (every thread) spent per
// second of video, wall_ms_per_playback_s the elapsed time; their ratios to the baselines are the
// cost of our decoder thread, frame queue and controller.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "bench/bench_support.h"
#include "bench/video_timing.h"
#include "platform/media/video_player_controller.h"
#include "ui/async/clock.h"
#include "ui/async/task_runner.h"

namespace {

using namespace std::chrono_literals;

constexpr int kClipFrames = 128;
constexpr double kClipSeconds = 12.8;
constexpr ui::Duration kFrameInterval = 100ms;

std::string clipPath() {
  return (bench::sourceDirectory() / "tests" / "fixtures" / "media" / "h264_12800ms.mp4").string();
}

// Per second of video, over all iterations: process CPU and elapsed milliseconds.
class PlaybackCost {
 public:
  PlaybackCost()
      : cpuStart_(bench::processCpuSeconds()), wallStart_(std::chrono::steady_clock::now()) {}
  void report(benchmark::State& state, int framesPerIteration) const {
    const double cpu = bench::processCpuSeconds() - cpuStart_;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const double playback = kClipSeconds * double(state.iterations());
    state.counters["cpu_ms_per_playback_s"] = 1000 * cpu / playback;
    state.counters["wall_ms_per_playback_s"] = 1000 * wall / playback;
    state.SetItemsProcessed(state.iterations() * framesPerIteration);
  }

 private:
  double cpuStart_;
  std::chrono::steady_clock::time_point wallStart_;
};

// Runs `runner` until `done` holds, sleeping between the tasks other threads post to it; gives up
// (returning false) after ten seconds without one.
class Pump {
 public:
  explicit Pump(ui::TaskRunner& runner) : runner_(runner), posts_(std::make_shared<Posts>()) {
    runner_.setWakeUpHandler([posts = posts_] {
      std::lock_guard lock(posts->mutex);
      ++posts->count;
      posts->posted.notify_all();
    });
  }
  ~Pump() { runner_.setWakeUpHandler(nullptr); }

  bool until(const std::function<bool()>& done) {
    for (;;) {
      std::uint64_t seen;
      {
        std::lock_guard lock(posts_->mutex);
        seen = posts_->count;
      }
      runner_.runUntilIdle();
      if (done()) return true;
      std::unique_lock lock(posts_->mutex);
      if (!posts_->posted.wait_for(lock, 10s, [&] { return posts_->count != seen; })) return false;
    }
  }

 private:
  struct Posts {
    std::mutex mutex;
    std::condition_variable posted;
    std::uint64_t count = 0;
  };
  ui::TaskRunner& runner_;
  std::shared_ptr<Posts> posts_;
};

// Both first-frame benchmarks time each iteration themselves, up to the first frame: closing
// the video afterwards is not part of it.
void BM_TimeToFirstFrame(benchmark::State& state) {
  const std::string path = clipPath();
  ui::RealClock clock;
  ui::TaskRunner runner(clock);
  for (auto _ : state) {
    std::string error;
    const double seconds = bench::controllerFirstFrameSeconds(path, runner, error);
    if (seconds < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_TimeToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareFirstFrame(benchmark::State& state) {
  const std::string path = clipPath();
  for (auto _ : state) {
    const double seconds = bench::bareFirstFrameSeconds(path);
    if (seconds < 0) {
      state.SkipWithError("the clip could not be decoded");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_BareFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PlaybackThroughController(benchmark::State& state) {
  const std::string path = clipPath();
  ui::FakeClock clock;
  ui::TaskRunner runner(clock);
  Pump pump(runner);
  PlaybackCost cost;
  for (auto _ : state) {
    auto video =
        platform::VideoPlayerController::create(path, platform::VideoSourceKind::file, runner);
    (void)video->initialize();
    video->play();
    // Move the clock a frame on each time the decoder has refilled its queue behind playback.
    for (;;) {
      const bool caughtUp = pump.until([&] {
        const auto& value = video->value();
        return value.hasError() || value.isCompleted ||
               (value.isInitialized && !value.isBuffering && video->isDecoderIdle());
      });
      if (!caughtUp) {
        state.SkipWithError("playback stalled");
        return;
      }
      if (video->value().hasError() || video->value().isCompleted) break;
      runner.advance(kFrameInterval);
    }
    if (video->value().hasError()) {
      state.SkipWithError(video->value().errorDescription->c_str());
      break;
    }
    video.reset();
  }
  cost.report(state, kClipFrames);
}
BENCHMARK(BM_PlaybackThroughController)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_BareDecode(benchmark::State& state) {
  const std::string path = clipPath();
  PlaybackCost cost;
  for (auto _ : state) {
    const int frames = bench::decodeOnItsOwnThread(path, kClipFrames + 1, [](AVFrame*) {});
    if (frames != kClipFrames) {
      state.SkipWithError("the clip did not decode to its 128 frames");
      break;
    }
  }
  cost.report(state, kClipFrames);
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BareDecodeAndConvert(benchmark::State& state) {
  const std::string path = clipPath();
  PlaybackCost cost;
  for (auto _ : state) {
    bench::BgraConverter converter;
    const int frames = bench::decodeOnItsOwnThread(
        path, kClipFrames + 1, [&](AVFrame* frame) { converter.convert(frame); });
    if (frames != kClipFrames) {
      state.SkipWithError("the clip did not decode to its 128 frames");
      break;
    }
  }
  cost.report(state, kClipFrames);
}
BENCHMARK(BM_BareDecodeAndConvert)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
