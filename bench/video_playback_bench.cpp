// Video playback of the committed 12.8 s H.264 clip (160x90, 10 fps, tests/fixtures/media)
// against bare FFmpeg on the same file in the same run. What a user feels, on an exercise screen of
// a phone (390x844 at device pixel ratio 3) whose module player plays the clip from the file cache:
// - BM_FirstFrameThroughWidget: from the module's video service making the controller to the
//   first frame drawn (as soon as asked for) with the video's picture; baseline
//   BM_BareFirstFrame (open, probe and decode up to the first picture, on a new thread as the
//   decoder does).
// - BM_PlaybackThroughWidget: one pass of the clip drawn as a 120 Hz host draws it, on a fake
//   clock moved a vsync at a time as soon as the decoder has caught up, so no time goes to waiting
//   for real time; BM_PlaybackThroughWidgetRealTime the same on a real clock, counting the frames
//   drawn. Baselines BM_BareDecodeAndConvert/0/0 (demux, decode and convert every frame to BGRA
//   at the clip's size, as the decoder does for a picture smaller than its view) and
//   BM_BareDecodeAndConvert/1067/600 (converting to the size the player draws the picture in).
// The controller alone, for a breakdown: BM_TimeToFirstFrame (its first frame on the UI thread,
// no widget) and BM_PlaybackThroughController (no widget, no frames drawn); BM_BareDecode is
// decoding without conversion.
// Compare the counters: cpu_ms_per_playback_s is the process CPU time (every thread) spent per
// second of video, wall_ms_per_playback_s the elapsed time; their ratios to the baselines are the
// cost of our decoder thread, frame queue, controller and, through the widget, of presenting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bench/bench_support.h"
#include "bench/video_timing.h"
#include "module/src/common_widgets/video_player/cached_video_player.h"
#include "module/src/common_widgets/video_player/video_player_service.h"
#include "platform/cache/file_cache_manager.h"
#include "platform/media/video_player_controller.h"
#include "platform/widgets/video_player.h"
#include "providers/widgets/consumer.h"
#include "ui/async/clock.h"
#include "ui/async/task_runner.h"
#include "ui/embedder/engine.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"
#include "ui/widgets/text.h"

namespace {

using namespace std::chrono_literals;

constexpr int kClipFrames = 128;
constexpr double kClipSeconds = 12.8;
constexpr ui::Duration kClipLength = 12800ms;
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

// The phone the frame budgets are set for.
const ui::ViewportMetrics kPhone{.logicalSize = {390, 844}, .devicePixelRatio = 3};
constexpr ui::Duration kVsync = std::chrono::microseconds(8333);  // 120 Hz
constexpr const char* kClipUrl = "http://127.0.0.1:9/videos/clip.mp4";

// The module's cached video service with the clip in its file cache, noting the controllers it
// makes and when.
class CachedClip : public velk::VideoPlayerService {
 public:
  CachedClip(ui::TaskRunner& runner, const std::string& clip)
      : dir_("velk-video-bench"),
        cache_(std::make_shared<platform::FileCacheManager>(
            runner, platform::FileCacheOptions{.directory = dir_.path()})),
        service_(cache_) {
    std::filesystem::create_directories(cache_->pathFor(kClipUrl).parent_path());
    std::filesystem::copy_file(clip, cache_->pathFor(kClipUrl),
                               std::filesystem::copy_options::overwrite_existing);
  }

  ui::Future<velk::VideoControllerPtr> getControllerForVideo(std::string url) override {
    made = std::chrono::steady_clock::now();
    auto future = service_.getControllerForVideo(std::move(url));
    if (future.isCompleted() && !future.hasError()) controller = future.get();
    return future;
  }

  std::chrono::steady_clock::time_point made;
  velk::VideoControllerPtr controller;

 private:
  bench::ScratchDir dir_;
  std::shared_ptr<platform::FileCacheManager> cache_;
  velk::CachedVideoPlayerService service_;
};

// A screen as the module shows an exercise: a title, the module's 200-high video player
// (autoplay, looping, playback controls) of the clip and instructions below it, under a provider
// scope of its own whose video service is `clip`.
ui::WidgetPtr exerciseScreen(std::shared_ptr<CachedClip> clip, int round, bool animate) {
  ui::WidgetList children{
      ui::make<ui::Padding>({
          .padding = ui::EdgeInsets::fromLTRB(20, 60, 20, 20),
          .child = ui::Text::plain(
              "Hip bridge", ui::TextStyle{.fontSize = 24, .fontWeight = ui::FontWeight::w800}),
      }),
      ui::make<velk::CachedVideoPlayer>({.videoUrl = kClipUrl, .showControls = true}),
  };
  for (const char* step : {"Lie on your back with your knees bent and your feet flat on the floor.",
                           "Press through your heels and lift your hips until your body forms a "
                           "straight line from shoulders to knees.",
                           "Hold for two seconds, then lower slowly.", "Repeat ten times."}) {
    children.push_back(ui::make<ui::Padding>({
        .padding = ui::EdgeInsets::fromLTRB(20, 12, 20, 0),
        .child = ui::Text::plain(step, ui::TextStyle{.fontSize = 16}),
    }));
  }
  std::shared_ptr<velk::VideoPlayerService> service = std::move(clip);
  return ui::make<providers::ProviderScope>({
      .key = ui::ValueKey<int>::make(round),
      .overrides = {velk::videoPlayerRepositoryProvider.overrideWithValue(service)},
      // A page sits behind its route's repaint boundary.
      .child = ui::make<ui::TickerMode>({
          .enabled = animate,
          .child = ui::make<ui::RepaintBoundary>({
              .child = ui::make<ui::Column>({.children = std::move(children)}),
          }),
      }),
  });
}

// Whether the tree below `element` holds a video view whose picture has pixels.
bool showsVideoPicture(const ui::Element& element, bool inVideoView = false) {
  inVideoView = inVideoView || dynamic_cast<const platform::VideoPlayer*>(&element.widget());
  if (inVideoView) {
    if (auto* image = dynamic_cast<const ui::RawImage*>(&element.widget())) {
      if (image->args().image) return true;
    }
  }
  bool found = false;
  element.visitChildren(
      [&](ui::Element& child) { found = found || showsVideoPicture(child, inVideoView); });
  return found;
}

// The phone's engine on `clock`, showing a new exercise screen (and so a new player and controller)
// each time it is opened; its animations run unless held still.
class PhoneScreen {
 public:
  explicit PhoneScreen(ui::Clock& clock, bool animate = true)
      : engine_(clock, kPhone),
        clip_(std::make_shared<CachedClip>(engine_.runner(), clipPath())),
        animate_(animate) {
    // The first screen drawn pays for loading fonts and the like, which no measurement should.
    open();
    engine_.drawFrame();
    close();
  }

  void open() { engine_.runApp(exerciseScreen(clip_, round_++, animate_)); }
  // The screen goes, and with it the player and (its notifier gone) the controller.
  void close() {
    clip_->controller.reset();
    engine_.runApp(ui::SizedBox::shrink());
    engine_.drawFrame();
    engine_.runner().runUntilIdle();
  }

  ui::Engine& engine() { return engine_; }
  ui::TaskRunner& runner() { return engine_.runner(); }
  // The controller of the open screen's player, once the service has made it.
  const velk::VideoControllerPtr& video() const { return clip_->controller; }
  std::chrono::steady_clock::time_point videoMade() const { return clip_->made; }
  bool failed() const { return video() && video()->value().hasError(); }

 private:
  ui::Engine engine_;
  std::shared_ptr<CachedClip> clip_;
  bool animate_;
  int round_ = 0;
};

// A host's loop on a real clock: it runs the tasks that are due and draws a frame as soon as one
// is asked for. A phone's host would wait for its next vsync; that wait is the display's, not
// the module's, so it is left out.
class HostLoop {
 public:
  explicit HostLoop(ui::Engine& engine) : engine_(engine) {}

  // Runs until `done` holds after a frame; false when nothing happened for ten seconds.
  bool runUntilDrawn(const std::function<bool()>& done) {
    ui::TaskRunner& runner = engine_.runner();
    for (;;) {
      runner.runUntilIdle();
      if (engine_.hasScheduledFrame()) {
        engine_.drawFrame();
        if (done()) return true;
        continue;
      }
      const ui::TimePoint giveUp = runner.now() + std::chrono::seconds(10);
      const std::optional<ui::TimePoint> timer = runner.nextTimerDue();
      runner.waitForWork(timer ? std::min(*timer, giveUp) : giveUp);
      if (runner.now() >= giveUp) return false;
    }
  }

 private:
  ui::Engine& engine_;
};

// From the module's video service making the controller for the cached clip (when the exercise
// screen first builds) to the first frame drawn (built, laid out, painted and rasterised) with
// the video's picture, on a real clock. The screen's animations are held still, so that a host
// drawing as soon as asked does not spin drawing the player's spinner meanwhile.
void BM_FirstFrameThroughWidget(benchmark::State& state) {
  ui::RealClock clock;
  PhoneScreen screen(clock, /*animate=*/false);
  HostLoop host(screen.engine());
  for (auto _ : state) {
    screen.open();
    const bool shown = host.runUntilDrawn(
        [&] { return screen.failed() || showsVideoPicture(*screen.engine().rootElement()); });
    const auto end = std::chrono::steady_clock::now();
    if (!shown || screen.failed()) {
      state.SkipWithError(shown ? "the clip failed" : "no frame came");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - screen.videoMade()).count());
    screen.close();
  }
}
BENCHMARK(BM_FirstFrameThroughWidget)->Unit(benchmark::kMillisecond)->UseManualTime();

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

// One pass of the clip through the module's player on the exercise screen, drawn as a 120 Hz host
// draws it (a frame at a vsync whenever one was asked for), on a fake clock moved a vsync at a time
// once the decoder has caught up: decoding, conversion, the controller, the controls (and their
// fade) and the raster of each frame.
void BM_PlaybackThroughWidget(benchmark::State& state) {
  ui::FakeClock clock;
  PhoneScreen screen(clock);
  ui::Engine& engine = screen.engine();
  ui::TaskRunner& runner = screen.runner();
  Pump pump(runner);
  PlaybackCost cost;
  for (auto _ : state) {
    screen.open();
    auto caughtUp = [&] {
      const auto& video = screen.video();
      if (!video || !video->value().isPlaying) {
        // Starting: the screen builds the player over a few frames.
        if (engine.hasScheduledFrame()) engine.drawFrame();
        return screen.failed();
      }
      return !video->value().isBuffering && video->isDecoderIdle();
    };
    auto vsync = [&] {
      if (!pump.until(caughtUp)) return false;
      if (engine.hasScheduledFrame()) engine.drawFrame();
      return true;
    };
    // Until playback runs, then the clip's length.
    bool stalled = !vsync();
    const ui::TimePoint start = runner.now();
    while (!stalled && !screen.failed() && runner.now() - start < kClipLength) {
      runner.advance(kVsync);
      stalled = !vsync();
    }
    const bool failed = stalled || screen.failed();
    screen.close();
    if (failed) {
      state.SkipWithError(stalled ? "playback stalled" : "the clip failed");
      break;
    }
  }
  cost.report(state, kClipFrames);
}
BENCHMARK(BM_PlaybackThroughWidget)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One pass of the clip through the module's player on the exercise screen in real time, with a
// 120 Hz host (a frame at a vsync whenever one was asked for).
void BM_PlaybackThroughWidgetRealTime(benchmark::State& state) {
  ui::RealClock clock;
  PhoneScreen screen(clock);
  ui::Engine& engine = screen.engine();
  ui::TaskRunner& runner = screen.runner();
  PlaybackCost cost;
  int frames = 0;
  for (auto _ : state) {
    screen.open();
    const int before = engine.frameCount();
    const ui::TimePoint end = runner.now() + kClipLength;
    ui::TimePoint nextVsync = runner.now();
    while (runner.now() < end) {
      runner.runUntilIdle();
      const ui::TimePoint now = runner.now();
      if (engine.hasScheduledFrame() && now >= nextVsync) {
        while (nextVsync <= now) nextVsync += kVsync;
        engine.drawFrame();
        continue;
      }
      // The host sleeps until a task, a timer or, when a frame is wanted, the next vsync.
      std::optional<ui::TimePoint> wake = runner.nextTimerDue();
      if (engine.hasScheduledFrame()) wake = wake ? std::min(*wake, nextVsync) : nextVsync;
      runner.waitForWork(wake ? std::min(*wake, end) : end);
    }
    frames += engine.frameCount() - before;
    screen.close();
  }
  cost.report(state, kClipFrames);
  state.counters["frames_drawn_per_playback_s"] =
      frames / (kClipSeconds * double(state.iterations()));
}
BENCHMARK(BM_PlaybackThroughWidgetRealTime)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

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

// Decodes every frame and converts it to BGRA at the clip's size, or (with arguments) at the
// size the exercise screen's player draws it in on the phone.
void BM_BareDecodeAndConvert(benchmark::State& state) {
  const std::string path = clipPath();
  PlaybackCost cost;
  for (auto _ : state) {
    bench::BgraConverter converter(state.range(0), state.range(1));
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
    ->Args({0, 0})
    ->Args({1067, 600})  // 355.6 x 200 points at 3 pixels a point
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
