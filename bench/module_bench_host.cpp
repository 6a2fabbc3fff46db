// A host for module_bench and engine_frames_bench: it drives the module as a phone app does,
// through libvelk_module.so and its C interface alone, on a 390 x 844 surface at device pixel
// ratio 3, and prints what it measured on its standard output, one line each:
//   sample NAME VALUE        one measurement (milliseconds, megabytes or a count)
//   first-frame objects_at_main=N objects=M   (--start: the directory's first frame is out)
//   error TEXT               what went wrong (the program then exits with 1)
//
//   module_bench_host --assets DIR --documents DIR --cache DIR --base-url URL --start
//   module_bench_host ... --phases directory,list,prescriptions,preview,video
//                     [--preview-text TEXT] [--list-length N] [--tag NAME]
// The API key comes from the environment variable VELK_BENCH_API_KEY.
//
// Frames follow a 60 Hz vsync: at each tick the host runs the module's due tasks and, when the
// module wants a frame, draws it and reads it out into its own buffer. A scroll frame is timed
// from the pointer event sent at its tick to the frame read out.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/loaded_objects.h"
#include "host/host_codec.h"
#include "velk/velk_module.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

constexpr const char* kHostChannel = "com.velk.test_velk_module/result";
constexpr double kWidth = 390;
constexpr double kHeight = 844;
constexpr double kDpr = 3;
constexpr velk_insets kSafeArea{47, 0, 34, 0};
constexpr auto kVsync = std::chrono::nanoseconds(16'666'667);
constexpr double kStep = 20;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sample(const std::string& name, double value) {
  std::printf("sample %s %.4f\n", name.c_str(), value);
}

// The peak resident memory of this process so far, in megabytes.
double peakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

struct Options {
  std::string assets;
  std::string documents;
  std::string cache;
  std::string baseUrl;
  bool start = false;
  std::vector<std::string> phases;
  std::string previewText = "Deep Squat";
  int listLength = 11;
  std::string tag = "sample";
};

class Host {
 public:
  explicit Host(Options options) : o_(std::move(options)) {
    frame_.resize(std::size_t(kWidth * kDpr + 8) * std::size_t(kHeight * kDpr + 8) * 4);
  }
  ~Host() { velk_engine_destroy(engine_); }

  // Makes the engine, starts the module and sends the keys, as a host does on opening it.
  bool open() {
    velk_engine_config config{};
    config.struct_size = sizeof config;
    config.documents_directory = o_.documents.c_str();
    config.cache_directory = o_.cache.c_str();
    config.assets_directory = o_.assets.c_str();
    config.logical_width = kWidth;
    config.logical_height = kHeight;
    config.device_pixel_ratio = kDpr;
    config.safe_area = kSafeArea;
    if (velk_engine_create(&config, &engine_) != VELK_OK) return fail("engine not created");
    velk_engine_set_error_callback(
        engine_, [](const char* message, void*) { std::fprintf(stderr, "module: %s\n", message); },
        nullptr);
    velk_engine_set_wake_callback(
        engine_,
        [](void* self) {
          auto* host = static_cast<Host*>(self);
          std::lock_guard lock(host->wakeMutex_);
          ++host->wakes_;
          host->woken_.notify_all();
        },
        this);
    if (velk_engine_start(engine_) != VELK_OK) return fail(velk_engine_last_error(engine_));
    sendKeys("velkModuleMenu");
    return true;
  }

  // The module keys over the method channel, opening `startingPage` (the preview opens the first
  // assessment).
  void sendKeys(const std::string& startingPage) {
    const char* key = std::getenv("VELK_BENCH_API_KEY");
    Json keys = {
        {"apiKey", key ? key : "bench"}, {"userId", "sample-user"}, {"startingPage", startingPage}};
    if (startingPage == "assessment") keys["assessmentId"] = 1;
    if (!o_.baseUrl.empty()) keys["apiBaseUrl"] = o_.baseUrl;
    host::Bytes message = host::encodeMethodCall("getResult", Json(keys.dump()));
    velk_engine_send_platform_message(engine_, kHostChannel, message.data(), message.size(),
                                      nullptr, nullptr);
  }

  // Start-up: as fast as the module goes (no vsync pacing), until a frame that shows the
  // directory has been drawn and read out.
  bool untilDirectoryShown() {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      std::uint64_t seen = wakeCount();
      velk_engine_run_tasks(engine_);
      if (drawIfWanted()) {
        double x = 0;
        double y = 0;
        if (velk_engine_debug_find_text(engine_, "Test your moves", &x, &y) == VELK_OK) {
          return true;
        }
        continue;
      }
      waitForWork(seen);
    }
    return fail("the directory never showed");
  }

  // One vsync: waits for the tick, runs `input` (pointer events) and the due tasks, then draws
  // and reads out a frame when one is wanted. Returns the milliseconds from the tick's input to
  // the frame read out, or nullopt when no frame was drawn.
  std::optional<double> vsync(const std::function<void()>& input = {}) {
    untilNextTick();
    const Clock::time_point start = Clock::now();
    if (input) input();
    velk_engine_run_tasks(engine_);
    if (!drawIfWanted()) return std::nullopt;
    return millisSince(start);
  }

  void pump(std::chrono::milliseconds duration) {
    const Clock::time_point end = Clock::now() + duration;
    while (Clock::now() < end) vsync();
  }

  // Vsyncs until the texts on screen and their places stay the same for half a second and, when
  // `idle`, no frame has been wanted for a third of a second; at most `limit`.
  bool settle(bool idle, std::chrono::seconds limit = std::chrono::seconds(15)) {
    const Clock::time_point deadline = Clock::now() + limit;
    Clock::time_point stableSince = Clock::now();
    Clock::time_point lastFrame = Clock::now();
    std::uint64_t last = 0;
    while (Clock::now() < deadline) {
      if (vsync()) lastFrame = Clock::now();
      std::uint64_t digest = 0;
      velk_engine_debug_scene_digest(engine_, &digest);
      if (digest != last) {
        last = digest;
        stableSince = Clock::now();
      } else if (Clock::now() - stableSince > std::chrono::milliseconds(500) &&
                 (!idle || Clock::now() - lastFrame > std::chrono::milliseconds(330))) {
        return true;
      }
    }
    return false;
  }

  bool tapText(const std::string& text) {
    double x = 0;
    double y = 0;
    if (velk_engine_debug_find_text(engine_, text.c_str(), &x, &y) != VELK_OK) {
      return fail("\"" + text + "\" is not on screen");
    }
    tap(x, y);
    return true;
  }

  bool tapKey(const std::string& key) {
    double x = 0;
    double y = 0;
    if (velk_engine_debug_find_key(engine_, key.c_str(), &x, &y) != VELK_OK) {
      return fail("no element with the key " + key);
    }
    tap(x, y);
    return true;
  }

  void back() {
    int handled = 0;
    velk_engine_pop_route(engine_, &handled);
  }

  // Drags the screen in 20-px steps at 60 Hz, finger sweeps of 560 px: `sweeps` upwards (the
  // content scrolls on, through the header's collapse), then as many back. Every step's frame is
  // a sample of "scroll.<name>" (and its draw and input parts).
  void drag(const std::string& name, int sweeps) {
    for (int direction : {-1, 1}) {
      for (int sweep = 0; sweep < sweeps; ++sweep) {
        const double x = kWidth / 2;
        const double from = direction < 0 ? 720 : 160;
        touch(VELK_POINTER_DOWN, x, from);
        vsync();
        const int steps = 28;
        for (int i = 1; i <= steps; ++i) {
          const double y = from + direction * kStep * i;
          double inputMs = 0;
          const auto total = vsync([&] {
            const Clock::time_point start = Clock::now();
            touch(VELK_POINTER_MOVE, x, y);
            inputMs = millisSince(start);
          });
          if (!total) {
            sample("scroll." + name + ".idle", 1);
            continue;
          }
          sample("scroll." + name, *total);
          sample("scroll." + name + ".draw", lastDrawMs_);
          sample("scroll." + name + ".input", inputMs);
        }
        // A pause before lifting, so the release carries no fling.
        pump(std::chrono::milliseconds(120));
        touch(VELK_POINTER_UP, x, from + direction * kStep * steps);
        pump(std::chrono::milliseconds(50));
      }
    }
  }

  // New viewports of one logical pixel's difference in width, each drawn and read out: the
  // module lays out and paints the whole screen anew. Samples "relayout.<name>".
  void relayout(const std::string& name, int rounds) {
    for (int i = 1; i <= rounds; ++i) {
      const double width = i % 2 == 1 ? kWidth - 1 : kWidth;
      untilNextTick();
      const Clock::time_point start = Clock::now();
      velk_engine_set_viewport(engine_, width, kHeight, kDpr, kSafeArea);
      velk_engine_run_tasks(engine_);
      if (velk_engine_draw_frame(engine_) != VELK_OK) continue;
      readOut();
      sample("relayout." + name, millisSince(start));
    }
    if (rounds % 2 == 1) {
      velk_engine_set_viewport(engine_, kWidth, kHeight, kDpr, kSafeArea);
      pump(std::chrono::milliseconds(50));
    }
  }

  // Scrolls on with wheel steps of 600 px until the screen stops changing, so every item of a
  // long list has been built once; at most `limit` steps.
  void wheelToEnd(int limit) {
    std::uint64_t last = 0;
    int unchanged = 0;
    for (int i = 0; i < limit && unchanged < 10; ++i) {
      vsync([&] {
        velk_pointer_event e{VELK_POINTER_SCROLL, 2, kWidth / 2, kHeight / 2, 0, 600};
        velk_engine_send_pointer_event(engine_, &e);
      });
      std::uint64_t digest = 0;
      velk_engine_debug_scene_digest(engine_, &digest);
      unchanged = digest == last ? unchanged + 1 : 0;
      last = digest;
    }
  }

  // Process CPU per second while the screen runs at 60 Hz for `duration`, and the frames drawn,
  // each with its draw and read-out times ("play.draw", "play.readout").
  void playing(std::chrono::milliseconds duration) {
    const int framesBefore = framesDrawn_;
    const double cpuBefore = processCpuMs();
    const Clock::time_point start = Clock::now();
    while (Clock::now() < start + duration) {
      if (!vsync()) continue;
      sample("play.draw", lastDrawMs_);
      sample("play.readout", lastReadOutMs_);
    }
    sample("play.cpu_ms", processCpuMs() - cpuBefore);
    sample("play.wall_ms", millisSince(start));
    sample("play.frames", framesDrawn_ - framesBefore);
  }

  // One full-surface copy of the frame's bytes into a second buffer: the baseline of the frame
  // rows, timed in this process between the measured phases.
  void blits(int count) {
    std::vector<std::uint8_t> target(frame_.size());
    const std::size_t bytes = std::size_t(kWidth * kDpr) * std::size_t(kHeight * kDpr) * 4;
    for (int i = 0; i < count; ++i) {
      const Clock::time_point start = Clock::now();
      std::memcpy(target.data(), frame_.data(), bytes);
      asm volatile("" : : "r"(target.data()) : "memory");
      sample("blit", millisSince(start));
    }
  }

  // Whole-frame read-outs, the worst case of a frame that changed everywhere: in the surface's
  // layout and converted to straight RGBA.
  void fullReadOuts(int count) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (velk_engine_frame_size(engine_, &width, &height) != VELK_OK) return;
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> target(frame_.size());
    for (int i = 0; i < count; ++i) {
      Clock::time_point start = Clock::now();
      velk_engine_read_pixels_region(engine_, VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED, nullptr,
                                     target.data(), target.size(), stride);
      sample("readout.full.bgra", millisSince(start));
      start = Clock::now();
      velk_engine_read_pixels(engine_, target.data(), target.size(), stride);
      sample("readout.full.rgba", millisSince(start));
    }
  }

  // The preview as the entry screen (no page transition), opened again and again with its clip
  // cached: from the frame that first shows the assessment, whose build makes the video
  // controller, to the first frame read out with a picture of the clip in the player. Frames here
  // are drawn as soon as the module wants one, not at vsync, so the figure has no vsync wait in
  // it. Samples "video.first_frame" (and the draw times of the preview's frame and of the
  // picture's); then "play.*" while it plays at 60 Hz.
  bool videoFirstFrames(int rounds) {
    // 1. A first visit streams the clip and fills the cache; the player's place on screen is
    //    where two frames a third of a second apart differ.
    sendKeys("assessment");
    settle(/*idle=*/false, std::chrono::seconds(4));
    pump(std::chrono::milliseconds(2500));
    const std::vector<std::uint8_t> before = frame_;
    pump(std::chrono::milliseconds(330));
    const std::optional<Box> player = changedBox(before, frame_);
    if (!player) return fail("the preview's video does not play");
    // 2. Each round leaves for the directory, then comes back.
    for (int round = 0; round < rounds; ++round) {
      sendKeys("velkModuleMenu");
      settle(/*idle=*/true);
      sendKeys("assessment");
      std::optional<Clock::time_point> shown;
      std::vector<std::uint8_t> first;
      int framesBetween = 0;
      const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
      bool done = false;
      while (!done && Clock::now() < deadline) {
        const std::uint64_t seen = wakeCount();
        velk_engine_run_tasks(engine_);
        const Clock::time_point drawStart = Clock::now();
        if (!drawIfWanted()) {
          waitForWork(seen);
          continue;
        }
        double x = 0;
        double y = 0;
        if (!shown) {
          if (velk_engine_debug_find_text(engine_, o_.previewText.c_str(), &x, &y) == VELK_OK) {
            shown = drawStart;
            first = frame_;
            sample("video.preview_draw", lastDrawMs_);
          }
        } else if (++framesBetween; changedFraction(first, frame_, *player) > 0.3) {
          sample("video.first_frame", millisSince(*shown));
          sample("video.frames_to_picture", framesBetween);
          sample("video.picture_draw", lastDrawMs_);
          done = true;
        }
      }
      if (!done) return fail("the cached clip never showed a picture");
    }
    // 3. CPU while it plays at 60 Hz.
    pump(std::chrono::milliseconds(500));
    playing(std::chrono::milliseconds(3000));
    sendKeys("velkModuleMenu");
    settle(true);
    return true;
  }

  // Samples every frame drawn from now on, drawn and read out, as `name` (none when empty).
  void recordFrames(const std::string& name) { recording_ = name; }

  // Forgets the peak resident memory so far (the kernel's high-water mark starts again from the
  // current figure), so the blit baseline's second buffer is no part of the module's peak.
  void forgetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
  }

  bool failed() const { return failed_; }

 private:
  bool fail(const std::string& text) {
    std::printf("error %s\n", text.c_str());
    failed_ = true;
    return false;
  }

  static double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
  }

  std::uint64_t wakeCount() {
    std::lock_guard lock(wakeMutex_);
    return wakes_;
  }

  // Sleeps until another thread posts work or the next timer is due (at most 5 ms).
  void waitForWork(std::uint64_t seen) {
    std::int64_t delay = -1;
    velk_engine_next_task_delay(engine_, &delay);
    if (delay == 0) return;
    const auto wait = std::chrono::milliseconds(delay < 0 ? 5 : std::min<std::int64_t>(delay, 5));
    std::unique_lock lock(wakeMutex_);
    woken_.wait_for(lock, wait, [&] { return wakes_ != seen; });
  }

  // Waits for the next 60 Hz tick, running the module's tasks as other threads post them, as a
  // platform's message loop does between frames.
  void untilNextTick() {
    nextTick_ = std::max(nextTick_ + kVsync, Clock::now());
    for (;;) {
      const std::uint64_t seen = wakeCount();
      velk_engine_run_tasks(engine_);
      const auto left = nextTick_ - Clock::now();
      if (left <= Clock::duration::zero()) return;
      std::int64_t delay = -1;
      velk_engine_next_task_delay(engine_, &delay);
      auto wait = std::chrono::duration_cast<Clock::duration>(left);
      if (delay >= 0) wait = std::min<Clock::duration>(wait, std::chrono::milliseconds(delay));
      std::unique_lock lock(wakeMutex_);
      woken_.wait_for(lock, wait, [&] { return wakes_ != seen; });
    }
  }

  // A rectangle of the frame, in physical pixels.
  struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
  };

  int frameWidth() {
    std::int32_t width = 0;
    std::int32_t height = 0;
    velk_engine_frame_size(engine_, &width, &height);
    return width;
  }

  // The smallest box holding every pixel that differs between two frames of the current size.
  std::optional<Box> changedBox(const std::vector<std::uint8_t>& a,
                                const std::vector<std::uint8_t>& b) {
    const int width = frameWidth();
    const int height = int(kHeight * kDpr);
    Box box{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
      const std::size_t row = std::size_t(y) * std::size_t(width) * 4;
      for (int x = 0; x < width; ++x) {
        if (std::memcmp(&a[row + std::size_t(x) * 4], &b[row + std::size_t(x) * 4], 4) != 0) {
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                 std::max(box.bottom, y)};
        }
      }
    }
    if (box.right < 0) return std::nullopt;
    return box;
  }

  // The share of the pixels of `box` that differ between two frames.
  double changedFraction(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                         const Box& box) {
    const int width = frameWidth();
    std::size_t changed = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        changed += std::memcmp(&a[at], &b[at], 4) != 0;
      }
    }
    const double area = double(box.right - box.left + 1) * double(box.bottom - box.top + 1);
    return double(changed) / area;
  }

  bool drawIfWanted() {
    int needed = 0;
    velk_engine_needs_frame(engine_, &needed);
    if (!needed) return false;
    const Clock::time_point start = Clock::now();
    if (velk_engine_draw_frame(engine_) != VELK_OK) return false;
    lastDrawMs_ = millisSince(start);
    ++framesDrawn_;
    readOut();
    if (!recording_.empty()) sample(recording_, millisSince(start));
    return true;
  }

  // The frame brought up to date in the host's buffer as the desktop host does it: only the
  // rectangle that changed since the last read-out, in the surface's own layout.
  void readOut() {
    std::int32_t width = 0;
    std::int32_t height = 0;
    velk_engine_frame_size(engine_, &width, &height);
    const std::size_t stride = std::size_t(width) * 4;
    const Clock::time_point start = Clock::now();
    velk_rect damage{};
    velk_engine_take_frame_damage(engine_, &damage);
    if (damage.width > 0 && damage.height > 0) {
      velk_engine_read_pixels_region(engine_, VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED, &damage,
                                     frame_.data(), frame_.size(), stride);
    }
    lastReadOutMs_ = millisSince(start);
    sample("readout", lastReadOutMs_);
  }

  void touch(velk_pointer_phase phase, double x, double y) {
    velk_pointer_event e{phase, 1, x, y, 0, 0};
    velk_engine_send_pointer_event(engine_, &e);
  }

  void tap(double x, double y) {
    vsync([&] { touch(VELK_POINTER_DOWN, x, y); });
    vsync();
    vsync([&] { touch(VELK_POINTER_UP, x, y); });
  }

  Options o_;
  std::string recording_;
  velk_engine* engine_ = nullptr;
  std::vector<std::uint8_t> frame_;
  Clock::time_point nextTick_ = Clock::now();
  double lastDrawMs_ = 0;
  double lastReadOutMs_ = 0;
  int framesDrawn_ = 0;
  bool failed_ = false;
  std::mutex wakeMutex_;
  std::condition_variable woken_;
  std::uint64_t wakes_ = 0;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--assets") {
      o.assets = value();
    } else if (a == "--documents") {
      o.documents = value();
    } else if (a == "--cache") {
      o.cache = value();
    } else if (a == "--base-url") {
      o.baseUrl = value();
    } else if (a == "--start") {
      o.start = true;
    } else if (a == "--phases") {
      std::stringstream list(value());
      for (std::string phase; std::getline(list, phase, ',');) o.phases.push_back(phase);
    } else if (a == "--preview-text") {
      o.previewText = value();
    } else if (a == "--list-length") {
      o.listLength = std::atoi(value().c_str());
    } else if (a == "--tag") {
      o.tag = value();
    } else {
      return false;
    }
  }
  return !o.assets.empty() && !o.documents.empty() && !o.cache.empty();
}

// The phases of a run, each leaving the module on the directory.
bool runPhase(Host& host, const Options& o, const std::string& phase) {
  if (phase == "directory") {
    host.relayout("directory", 6);
    return true;
  }
  if (phase == "list") {
    // The page transition from the directory, frame by frame, until the list has settled.
    host.recordFrames("transition.list." + o.tag);
    if (!host.tapKey("assessments")) return false;
    host.settle(/*idle=*/true);
    host.recordFrames("");
    host.relayout("list." + o.tag, 6);
    host.drag("list." + o.tag, 3);
    host.wheelToEnd(o.listLength / 4 + 60);
    host.settle(/*idle=*/true);
    sample("rss.list." + o.tag, peakRssMb());
    host.back();
    host.settle(true);
    return true;
  }
  if (phase == "prescriptions") {
    if (!host.tapKey("prescriptions")) return false;
    host.settle(true);
    host.relayout("prescriptions", 6);
    host.drag("prescriptions", 2);
    host.back();
    host.settle(true);
    return true;
  }
  if (phase == "preview") {
    if (!host.tapKey("assessments")) return false;
    host.settle(true);
    if (!host.tapText(o.previewText)) return false;
    host.settle(/*idle=*/false, std::chrono::seconds(4));
    host.pump(std::chrono::milliseconds(1000));
    host.relayout("preview", 6);
    host.drag("preview", 1);
    host.back();
    host.settle(false, std::chrono::seconds(3));
    host.back();
    host.settle(true);
    return true;
  }
  if (phase == "video") return host.videoFirstFrames(8);
  std::printf("error unknown phase %s\n", phase.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int objectsAtMain = bench::loadedSharedObjects();
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: module_bench_host --assets DIR --documents DIR --cache DIR "
                 "[--base-url URL] (--start | --phases A,B,...) [--preview-text TEXT] "
                 "[--list-length N] [--tag NAME]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Host host(options);
  if (!host.open()) return 1;
  if (options.start) {
    if (!host.untilDirectoryShown()) return 1;
    std::printf("first-frame objects_at_main=%d objects=%d\n", objectsAtMain,
                bench::loadedSharedObjects());
    return 0;
  }
  host.settle(/*idle=*/true);
  host.blits(15);
  host.forgetPeakMemory();
  for (const std::string& phase : options.phases) {
    if (!runPhase(host, options, phase)) return 1;
  }
  host.blits(15);
  host.fullReadOuts(15);
  return host.failed() ? 1 : 0;
}
