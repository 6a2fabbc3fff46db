// The module as a host sees it, through the C interface of libvelk_module.so:
// - BM_ProcessStartToDirectory: a whole process, from exec of a small host (module_bench_host
//   --start) to its first frame of the directory drawn and read out, so loading the shared
//   objects, the fonts and the key store are all in it; baseline BM_ProcessStartTextLine, from
//   exec of a program that loads Cairo and Pango and draws one line of text on a surface of the
//   same size (module_bench_text_line) to its frame.
// - BM_KeysToReThemedFrame: from handing a running module new keys to the first frame drawn with
//   the new theme.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "platform/channels/method_codec.h"
#include "velk/velk_module.h"

namespace {

constexpr const char* kChannel = "com.velk.test_velk_module/result";

std::filesystem::path assetsDirectory() { return bench::sourceDirectory() / "assets"; }

struct Engine {
  explicit Engine(const bench::ScratchDir& scratch) {
    documents = (scratch.path() / "documents").string();
    cache = (scratch.path() / "cache").string();
    assets = assetsDirectory().string();
    velk_engine_config config{};
    config.struct_size = sizeof config;
    config.documents_directory = documents.c_str();
    config.cache_directory = cache.c_str();
    config.assets_directory = assets.c_str();
    config.logical_width = 390;
    config.logical_height = 844;
    config.device_pixel_ratio = 3;
    config.safe_area.top = 47;
    if (velk_engine_create(&config, &engine) != VELK_OK) engine = nullptr;
  }
  ~Engine() { velk_engine_destroy(engine); }

  // Sends "getResult" with `keys` and counts the reply when it comes.
  void sendKeys(const std::string& keys) {
    auto bytes = platform::StandardMethodCodec::encodeMethodCall(
        {.method = "getResult", .arguments = platform::EncodableValue(keys)});
    velk_engine_send_platform_message(
        engine, kChannel, bytes.data(), bytes.size(),
        [](const std::uint8_t*, std::size_t, void* replies) { ++*static_cast<int*>(replies); },
        &replies);
  }

  // One turn of a host's loop: due tasks, then a frame if one was asked for. True when a frame
  // was drawn.
  bool turn() {
    velk_engine_run_tasks(engine);
    int needed = 0;
    velk_engine_needs_frame(engine, &needed);
    if (!needed) return false;
    velk_engine_draw_frame(engine);
    return true;
  }

  // Turns until a frame is drawn (and `until` holds, when given); false after ten seconds.
  template <class Done>
  bool turnUntilFrame(Done until) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (turn() && until()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  bool turnUntilFrame() {
    return turnUntilFrame([] { return true; });
  }

  // Turns until no frame is asked for over a few idle turns.
  void settle() {
    int idle = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (idle < 20 && std::chrono::steady_clock::now() < deadline) {
      idle = turn() ? 0 : idle + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<std::uint8_t> pixels() {
    std::int32_t width = 0;
    std::int32_t height = 0;
    velk_engine_frame_size(engine, &width, &height);
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    velk_engine_read_pixels(engine, rgba.data(), rgba.size(), std::size_t(width) * 4);
    return rgba;
  }

  std::string documents;
  std::string cache;
  std::string assets;
  velk_engine* engine = nullptr;
  int replies = 0;
};

std::string keys(const std::string& font, const std::string& colour) {
  return R"({"apiKey":"bench","userId":"bench","startingPage":"velkModuleMenu","fontFamily":")" +
         font + R"(","primaryColor":")" + colour + R"("})";
}

// Times whole runs of `argv` up to the line that says their first frame is out.
void processToFirstFrame(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state) {
    const bench::ChildRun run = bench::runChild(argv, {}, "first-frame", std::chrono::seconds(60));
    if (!run.ok || run.secondsToMarker < 0) {
      state.SkipWithError(run.error.empty() ? "no first frame" : run.error.c_str());
      break;
    }
    state.SetIterationTime(run.secondsToMarker);
  }
}

void BM_ProcessStartToDirectory(benchmark::State& state) {
  bench::ScratchDir scratch("engine-start");
  processToFirstFrame(
      state, {(bench::programDirectory() / "module_bench_host").string(), "--assets",
              assetsDirectory().string(), "--documents", (scratch.path() / "documents").string(),
              "--cache", (scratch.path() / "cache").string(), "--start"});
}
BENCHMARK(BM_ProcessStartToDirectory)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

void BM_ProcessStartTextLine(benchmark::State& state) {
  processToFirstFrame(state, {(bench::programDirectory() / "module_bench_text_line").string()});
}
BENCHMARK(BM_ProcessStartTextLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// New keys that change the theme (font family and primary colour) to the first frame drawn
// after the module has applied them.
void BM_KeysToReThemedFrame(benchmark::State& state) {
  bench::ScratchDir scratch("engine-keys");
  Engine engine(scratch);
  if (!engine.engine) {
    state.SkipWithError("engine not created");
    return;
  }
  velk_engine_start(engine.engine);
  engine.sendKeys(keys("Montserrat", "#3E66B9"));
  engine.settle();
  const std::vector<std::uint8_t> before = engine.pixels();

  // The two looks must differ on screen, or this would time a frame that shows nothing new.
  engine.sendKeys(keys("DejaVu Serif", "#38BFA7"));
  engine.settle();
  if (engine.pixels() == before) {
    state.SkipWithError("the new keys did not change the frame");
    return;
  }

  bool flip = false;
  for (auto _ : state) {
    const int replies = engine.replies;
    engine.sendKeys(flip ? keys("DejaVu Serif", "#38BFA7") : keys("Montserrat", "#3E66B9"));
    flip = !flip;
    // The frame must come after the reply: the keys are applied when the call is answered.
    if (!engine.turnUntilFrame([&] { return engine.replies > replies; })) {
      state.SkipWithError("no frame after the keys");
      break;
    }
    state.PauseTiming();
    engine.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeysToReThemedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
