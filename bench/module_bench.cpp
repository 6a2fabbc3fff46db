// The module as a phone host and its user feel it, each figure next to a baseline timed in the
// same run, as one table (row, measured, baseline, ratio, target, met).
//
// Run it from a release build (about two minutes):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELK_BUILD_TESTS=OFF
//         -DVELK_BUILD_BENCH=ON
//   cmake --build build/release -j8
//   build/release/bench/module_bench [--start-runs 7] [--sets 11,100,1000]
// It finds module_bench_host and module_bench_text_line beside itself, and the assets and the
// devserver's sample data in the source tree it was built from (or VELK_SOURCE_DIR).
//
// How:
// - The stand-in REST service runs in this process (devserver::DevServer on an ephemeral port)
//   with the sample data (11 assessments) and with generated sets of 100 and 1,000 assessments,
//   each with a thumbnail of its own.
// - For each data set a child process, module_bench_host, loads libvelk_module.so and drives it
//   through the C interface alone at 390 x 844 and device pixel ratio 3: it sends the keys over
//   the method channel, taps its way through the module's own navigation (directory, assessments
//   list, prescriptions, an assessment's preview with its video), and drags each screen at 60 Hz
//   in 20-px steps of pointer events through the header's collapse and back. A scroll frame is
//   timed from the pointer event to the frame drawn and read out into the host's buffer as the
//   desktop host does it (the damaged rectangle, velk_engine_take_frame_damage, copied in the
//   surface's layout with velk_engine_read_pixels_region). Whole-frame read-outs, in that layout
//   and converted to RGBA, are timed apart.
// - "blit" is one full-surface copy: memcpy of the 1170 x 2532 x 4 surface bytes into a second
//   buffer, timed inside that same child between its phases. Frame rows are ratios to its median.
// - A full relayout and repaint is a new viewport (one logical pixel narrower or back), drawn
//   and read out.
// - The page transition into the list is every frame from the tap on the directory's entry until
//   the list has settled, each drawn and read out; its worst frame is shown for information.
// - Peak resident memory is the child's own high-water mark after dragging the list and
//   scrolling it to its end (every item built once, thumbnails loaded).
// - Start-up is whole processes: exec of module_bench_host (--start) to its first frame of the
//   directory read out, against exec of module_bench_text_line (loads Cairo and Pango and draws
//   one line of text on a surface of the same size) to its frame, run in turn.
// - The video rows use the clip the module cached during its preview: our controller on that
//   file from creation to its first frame on the UI thread against a bare FFmpeg open and decode
//   of its first picture; and the module's process CPU per video frame while the preview plays
//   (drawn and read out at 60 Hz) against a bare decode and BGRA conversion of the same frames.
// Timings are noisy on a shared machine: compare ratios, and run it a few times.
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/video_timing.h"
#include "devserver/dev_server.h"
#include "ui/async/clock.h"
#include "ui/async/task_runner.h"

namespace {

using Samples = std::map<std::string, std::vector<double>>;

constexpr std::chrono::seconds kChildTimeout{240};

struct Settings {
  int startRuns = 7;
  std::vector<int> sets = {11, 100, 1000};
};

std::string randomKey() {
  std::random_device random;
  std::ostringstream key;
  key << std::hex << random() << random() << random();
  return key.str();
}

// One row of the table. A ratio row compares `measured` with `baseline`; an absolute row (no
// baseline) compares `measured` with `target` itself.
struct Row {
  std::string name;
  double measured = 0;
  std::optional<double> baseline;
  double target = 0;
  std::string unit = "ms";
  bool informational = false;  // printed without a target
};

class Table {
 public:
  void add(Row row) { rows_.push_back(std::move(row)); }
  void note(std::string text) { notes_.push_back(std::move(text)); }

  void print() const {
    std::printf("\n%-52s %12s %12s %9s %9s %4s\n", "row", "measured", "baseline", "ratio", "target",
                "met");
    for (const Row& row : rows_) {
      char measured[32];
      char baseline[32] = "-";
      char ratio[32] = "-";
      char target[32];
      std::snprintf(measured, sizeof measured, "%.2f %s", row.measured, row.unit.c_str());
      bool met = false;
      if (row.baseline) {
        std::snprintf(baseline, sizeof baseline, "%.2f %s", *row.baseline, row.unit.c_str());
        const double r = *row.baseline > 0 ? row.measured / *row.baseline : 0;
        std::snprintf(ratio, sizeof ratio, "%.2fx", r);
        std::snprintf(target, sizeof target, "<= %gx", row.target);
        met = *row.baseline > 0 && r <= row.target;
      } else {
        std::snprintf(target, sizeof target, "<= %g %s", row.target, row.unit.c_str());
        met = row.measured <= row.target;
      }
      if (row.informational) std::snprintf(target, sizeof target, "-");
      std::printf("%-52s %12s %12s %9s %9s %4s\n", row.name.c_str(), measured, baseline, ratio,
                  target,
                  row.informational ? "-"
                  : met             ? "yes"
                                    : "no");
    }
    for (const std::string& text : notes_) std::printf("  %s\n", text.c_str());
  }

 private:
  std::vector<Row> rows_;
  std::vector<std::string> notes_;
};

// Runs module_bench_host with `arguments`; its samples by name, empty on failure.
Samples runHost(const std::vector<std::string>& arguments, const std::string& apiKey,
                std::string& error) {
  std::vector<std::string> argv = {(bench::programDirectory() / "module_bench_host").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  bench::ChildRun run = bench::runChild(argv, {"VELK_BENCH_API_KEY=" + apiKey}, "", kChildTimeout);
  Samples samples;
  for (const std::string& line : run.lines) {
    std::istringstream in(line);
    std::string kind;
    std::string name;
    double value = 0;
    in >> kind;
    if (kind == "sample" && in >> name >> value) samples[name].push_back(value);
    if (kind == "error") error += line.substr(6) + "; ";
  }
  if (!run.ok) error += run.error;
  return run.ok ? samples : Samples{};
}

// The data set's child run: a server of its own, fresh documents and cache.
struct DataSetRun {
  Samples samples;
  std::string error;
  std::optional<std::filesystem::path> cachedClip;
};

// The first file below `folder` that is an MP4 (an "ftyp" box first).
std::optional<std::filesystem::path> findClip(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char head[8] = {};
    if (in.read(head, sizeof head) && std::string(head + 4, 4) == "ftyp") return entry.path();
  }
  return std::nullopt;
}

DataSetRun runDataSet(int count, const std::filesystem::path& keep) {
  DataSetRun result;
  const std::string apiKey = randomKey();
  devserver::DevServer::Options options;
  options.apiKey = apiKey;
  options.generatedAssessments = count == 11 ? 0 : count;
  devserver::DevServer server(std::move(options));
  server.start();
  const bool sample = count == 11;
  const std::string tag = sample ? "11" : std::to_string(count);
  const std::filesystem::path dir = keep / ("set-" + tag);
  std::filesystem::create_directories(dir);
  std::vector<std::string> arguments = {
      "--assets",      (bench::sourceDirectory() / "assets").string(),
      "--documents",   (dir / "documents").string(),
      "--cache",       (dir / "cache").string(),
      "--base-url",    server.baseUrl(),
      "--phases",      sample ? "list,directory,prescriptions,preview,video" : "list",
      "--list-length", std::to_string(count),
      "--tag",         tag,
  };
  result.samples = runHost(arguments, apiKey, result.error);
  if (sample) result.cachedClip = findClip(dir / "cache");
  return result;
}

// Exec to first frame of the module's host and of the Cairo and Pango yardstick, in turn.
struct StartRuns {
  std::vector<double> module;
  std::vector<double> textLine;
  std::vector<double> moduleRssMb;
  std::vector<double> textLineRssMb;
  int moduleObjectsAtMain = 0;
  int moduleObjects = 0;
  int textLineObjectsAtMain = 0;
  std::string error;
};

void readObjects(const bench::ChildRun& run, int& atMain, int& total) {
  for (const std::string& line : run.lines) {
    if (line.starts_with("first-frame")) {
      std::sscanf(line.c_str(), "first-frame objects_at_main=%d objects=%d", &atMain, &total);
    }
  }
}

StartRuns runStarts(int runs, const std::filesystem::path& keep) {
  StartRuns result;
  const std::string apiKey = randomKey();
  devserver::DevServer::Options options;
  options.apiKey = apiKey;
  devserver::DevServer server(std::move(options));
  server.start();
  const std::string host = (bench::programDirectory() / "module_bench_host").string();
  const std::string textLine = (bench::programDirectory() / "module_bench_text_line").string();
  // One run of each first, not counted: it warms the disk cache and the font caches.
  for (int i = -1; i < runs; ++i) {
    const std::filesystem::path dir = keep / ("start-" + std::to_string(i + 1));
    std::filesystem::remove_all(dir);
    const bench::ChildRun module =
        bench::runChild({host, "--assets", (bench::sourceDirectory() / "assets").string(),
                         "--documents", (dir / "documents").string(), "--cache",
                         (dir / "cache").string(), "--base-url", server.baseUrl(), "--start"},
                        {"VELK_BENCH_API_KEY=" + apiKey}, "first-frame", kChildTimeout);
    const bench::ChildRun line = bench::runChild({textLine}, {}, "first-frame", kChildTimeout);
    if (!module.ok || module.secondsToMarker < 0) {
      result.error = module.error.empty() ? "the module showed no directory" : module.error;
      return result;
    }
    if (!line.ok || line.secondsToMarker < 0) {
      result.error = line.error.empty() ? "the text line program drew nothing" : line.error;
      return result;
    }
    if (i < 0) continue;
    result.module.push_back(module.secondsToMarker * 1000);
    result.textLine.push_back(line.secondsToMarker * 1000);
    result.moduleRssMb.push_back(module.peakRssMb);
    result.textLineRssMb.push_back(line.peakRssMb);
    int unused = 0;
    readObjects(module, result.moduleObjectsAtMain, result.moduleObjects);
    readObjects(line, result.textLineObjectsAtMain, unused);
  }
  return result;
}

// The cached clip: our controller's first frame and bare FFmpeg's, in turn; then the bare decode
// and conversion of all its frames, for the CPU per frame.
struct VideoRuns {
  std::vector<double> controllerMs;
  std::vector<double> bareMs;
  double bareCpuMsPerFrame = 0;
  double framesPerSecond = 0;
  int width = 0;  // the clip's picture
  int height = 0;
  std::string error;
};

VideoRuns runVideo(const std::filesystem::path& clip) {
  VideoRuns result;
  {
    bench::BareDecoder probe(clip.string());
    if (!probe.ok) {
      result.error = "the cached clip does not open";
      return result;
    }
    result.framesPerSecond = probe.framesPerSecond();
    result.width = probe.codec->width;
    result.height = probe.codec->height;
  }
  ui::RealClock clock;
  ui::TaskRunner runner(clock);
  for (int i = -1; i < 15; ++i) {
    std::string error;
    const double controller = bench::controllerFirstFrameSeconds(clip.string(), runner, error);
    const double bare = bench::bareFirstFrameSeconds(clip.string());
    if (controller < 0 || bare < 0) {
      result.error = controller < 0 ? error : "bare FFmpeg cannot decode the clip";
      return result;
    }
    if (i < 0) continue;
    result.controllerMs.push_back(controller * 1000);
    result.bareMs.push_back(bare * 1000);
  }
  int frames = 0;
  const double cpuBefore = bench::processCpuSeconds();
  for (int pass = 0; pass < 5; ++pass) {
    bench::BgraConverter converter;
    frames += bench::decodeOnItsOwnThread(clip.string(), 1 << 20,
                                          [&](AVFrame* frame) { converter.convert(frame); });
  }
  if (frames > 0) {
    result.bareCpuMsPerFrame = (bench::processCpuSeconds() - cpuBefore) * 1000 / frames;
  }
  return result;
}

// The two ways of copying a full 1170 x 2532 surface, in this process: memcpy of its bytes (the
// children's baseline) and a Cairo paint of one image surface onto another.
std::string blitKinds() {
  constexpr int kWidth = 1170;
  constexpr int kHeight = 2532;
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  // An opaque source, so that the paint cannot be skipped as a no-op.
  cairo_t* fill = cairo_create(source);
  cairo_set_source_rgb(fill, 0.2, 0.4, 0.6);
  cairo_paint(fill);
  cairo_destroy(fill);
  cairo_surface_flush(source);
  const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(source)) * kHeight;
  std::vector<double> copies;
  std::vector<double> paints;
  for (int i = 0; i < 30; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::memcpy(cairo_image_surface_get_data(target), cairo_image_surface_get_data(source), bytes);
    cairo_surface_mark_dirty(target);
    copies.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    start = std::chrono::steady_clock::now();
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    paints.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  cairo_surface_destroy(source);
  cairo_surface_destroy(target);
  char text[160];
  std::snprintf(text, sizeof text,
                "blit kinds in this process: memcpy %.3f ms, cairo paint %.3f ms (medians of 30)",
                bench::median(copies), bench::median(paints));
  return text;
}

const std::vector<double>& get(const Samples& samples, const std::string& name) {
  static const std::vector<double> none;
  auto it = samples.find(name);
  return it == samples.end() ? none : it->second;
}

// Median, 90th percentile and largest of one frame series against the child's blit.
void addFrameRows(Table& table, const std::string& label, const std::vector<double>& frames,
                  double blit) {
  if (frames.empty()) {
    table.note(label + ": no frames were drawn");
    return;
  }
  const std::string n = " (n=" + std::to_string(frames.size()) + ")";
  table.add({.name = label + " median" + n,
             .measured = bench::median(frames),
             .baseline = blit,
             .target = 4});
  table.add({.name = label + " p90",
             .measured = bench::percentile(frames, 0.9),
             .baseline = blit,
             .target = 8});
  table.add(
      {.name = label + " max", .measured = bench::maximum(frames), .baseline = blit, .target = 20});
}

void addRelayoutRows(Table& table, const std::string& screen, const std::vector<double>& frames,
                     double blit) {
  if (frames.empty()) return;
  table.add({.name = "full relayout+repaint, " + screen + " median",
             .measured = bench::median(frames),
             .baseline = blit,
             .target = 8});
  table.add({.name = "full relayout+repaint, " + screen + " max",
             .measured = bench::maximum(frames),
             .baseline = blit,
             .target = 8});
}

// Where a screen's scroll frames go, on the host's side of the interface.
void noteFrameParts(Table& table, const std::string& label, const Samples& samples,
                    const std::string& name) {
  const auto& total = get(samples, "scroll." + name);
  if (total.empty()) return;
  char text[256];
  std::snprintf(text, sizeof text,
                "%s: median input+tasks %.2f ms, draw %.2f ms, read-out %.2f ms; %zu steps "
                "without a frame",
                label.c_str(), bench::median(get(samples, "scroll." + name + ".input")),
                bench::median(get(samples, "scroll." + name + ".draw")),
                bench::median(get(samples, "readout")),
                get(samples, "scroll." + name + ".idle").size());
  table.note(text);
}

bool parseSettings(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--start-runs") {
      settings.startRuns = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--sets") {
      settings.sets.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) {
        settings.sets.push_back(std::atoi(item.c_str()));
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parseSettings(argc, argv, settings)) {
    std::fprintf(stderr, "usage: module_bench [--start-runs N] [--sets 11,100,1000]\n");
    return 2;
  }
  bench::ScratchDir scratch("module");
  Table table;
  bool failed = false;

  // 1. The data sets, each driven by a host process of its own.
  std::map<int, DataSetRun> sets;
  for (int count : settings.sets) {
    std::fprintf(stderr, "module_bench: %d assessments...\n", count);
    DataSetRun run = runDataSet(count, scratch.path());
    if (!run.error.empty()) {
      std::fprintf(stderr, "module_bench: %d assessments: %s\n", count, run.error.c_str());
      failed = true;
    }
    sets.emplace(count, std::move(run));
  }
  for (const auto& [count, run] : sets) {
    const double blit = bench::median(get(run.samples, "blit"));
    const std::string tag = std::to_string(count);
    addFrameRows(table, "scroll frame, assessments list " + tag,
                 get(run.samples, "scroll.list." + tag), blit);
  }
  for (const auto& [count, run] : sets) {
    const auto& frames = get(run.samples, "transition.list." + std::to_string(count));
    if (frames.empty()) continue;
    table.add({.name = "page transition into the list " + std::to_string(count) + ", worst frame",
               .measured = bench::maximum(frames),
               .baseline = bench::median(get(run.samples, "blit")),
               .informational = true});
  }
  if (sets.contains(11)) {
    const Samples& s = sets[11].samples;
    const double blit = bench::median(get(s, "blit"));
    addFrameRows(table, "scroll frame, prescriptions", get(s, "scroll.prescriptions"), blit);
    addFrameRows(table, "scroll frame, preview (video playing)", get(s, "scroll.preview"), blit);
    addRelayoutRows(table, "directory", get(s, "relayout.directory"), blit);
    addRelayoutRows(table, "assessments list 11", get(s, "relayout.list.11"), blit);
    addRelayoutRows(table, "prescriptions", get(s, "relayout.prescriptions"), blit);
    addRelayoutRows(table, "preview", get(s, "relayout.preview"), blit);
    const auto& readout = get(s, "readout");
    table.add(
        {.name = "read-out per presented frame median (n=" + std::to_string(readout.size()) + ")",
         .measured = bench::median(readout),
         .baseline = blit,
         .target = 1});
    table.add({.name = "read-out per presented frame p90",
               .measured = bench::percentile(readout, 0.9),
               .baseline = blit,
               .target = 1});
    table.add({.name = "read-out of a whole frame, surface layout (BGRA) median",
               .measured = bench::median(get(s, "readout.full.bgra")),
               .baseline = blit,
               .target = 1});
    table.add({.name = "read-out of a whole frame, converted to RGBA median",
               .measured = bench::median(get(s, "readout.full.rgba")),
               .baseline = blit,
               .informational = true});
  }
  for (const auto& [count, run] : sets) {
    const std::string tag = std::to_string(count);
    const auto& rss = get(run.samples, "rss.list." + tag);
    if (rss.empty()) continue;
    if (count >= 1000) {
      table.add({.name = "peak RSS after the list, " + tag + " thumbnails",
                 .measured = rss.back(),
                 .target = 100,
                 .unit = "MB"});
    } else {
      table.add({.name = "peak RSS after the list, " + tag + " thumbnails",
                 .measured = rss.back(),
                 .target = 80,
                 .unit = "MB"});
    }
  }

  // 2. Start-up as whole processes.
  std::fprintf(stderr, "module_bench: start-up, %d runs of each program...\n", settings.startRuns);
  StartRuns starts = runStarts(settings.startRuns, scratch.path());
  if (!starts.error.empty()) {
    std::fprintf(stderr, "module_bench: start-up: %s\n", starts.error.c_str());
    failed = true;
  } else {
    table.add({.name = "exec to the directory's first frame (n=" +
                       std::to_string(starts.module.size()) + ")",
               .measured = bench::median(starts.module),
               .baseline = bench::median(starts.textLine),
               .target = 3});
    char text[256];
    std::snprintf(text, sizeof text,
                  "start-up: module %.0f..%.0f ms, text line %.0f..%.0f ms; shared objects before "
                  "main %d (text line %d), %d at the first frame; peak RSS %.1f MB (text line "
                  "%.1f MB)",
                  bench::percentile(starts.module, 0), bench::maximum(starts.module),
                  bench::percentile(starts.textLine, 0), bench::maximum(starts.textLine),
                  starts.moduleObjectsAtMain, starts.textLineObjectsAtMain, starts.moduleObjects,
                  bench::median(starts.moduleRssMb), bench::median(starts.textLineRssMb));
    table.note(text);
  }

  // 3. Video, on the clip the module cached.
  if (sets.contains(11)) {
    const DataSetRun& sample = sets[11];
    if (!sample.cachedClip) {
      std::fprintf(stderr, "module_bench: the module cached no clip\n");
      failed = true;
    } else {
      std::fprintf(stderr, "module_bench: video...\n");
      VideoRuns video = runVideo(*sample.cachedClip);
      if (!video.error.empty()) {
        std::fprintf(stderr, "module_bench: video: %s\n", video.error.c_str());
        failed = true;
      } else {
        const auto& shown = get(sample.samples, "video.first_frame");
        table.add({.name = "cached clip: controller made to first frame (n=" +
                           std::to_string(shown.size()) + ")",
                   .measured = bench::median(shown),
                   .baseline = bench::median(video.bareMs),
                   .target = 2});
        table.add({.name = "  the same, controller alone on an idle thread",
                   .measured = bench::median(video.controllerMs),
                   .baseline = bench::median(video.bareMs),
                   .target = 2});
        const double cpu = bench::median(get(sample.samples, "play.cpu_ms"));
        const double wall = bench::median(get(sample.samples, "play.wall_ms"));
        const double videoFrames = wall / 1000 * video.framesPerSecond;
        if (videoFrames > 0) {
          table.add({.name = "CPU per video frame while a clip plays",
                     .measured = cpu / videoFrames,
                     .baseline = video.bareCpuMsPerFrame,
                     .target = 2});
        }
        char text[256];
        std::snprintf(text, sizeof text,
                      "playing: %.0f ms of CPU over %.0f ms, %.0f module frames drawn, clip at "
                      "%.1f fps; the cached clip's picture came %.0f frames after the preview's",
                      cpu, wall, bench::median(get(sample.samples, "play.frames")),
                      video.framesPerSecond,
                      bench::median(get(sample.samples, "video.frames_to_picture")));
        table.note(text);
        // What a drawn frame costs that the bare baselines do not do: the first-frame figure
        // starts with the drawing of the preview's own frame, and every new picture of the clip
        // is scaled up to the player's device pixels, drawn and read out.
        std::snprintf(text, sizeof text,
                      "first frame: the preview's own frame drew in %.2f ms, the picture's in "
                      "%.2f ms; playing: per frame drawn, draw %.2f ms and read-out %.2f ms "
                      "(medians), the %dx%d clip drawn at the player's size in device pixels",
                      bench::median(get(sample.samples, "video.preview_draw")),
                      bench::median(get(sample.samples, "video.picture_draw")),
                      bench::median(get(sample.samples, "play.draw")),
                      bench::median(get(sample.samples, "play.readout")), video.width,
                      video.height);
        table.note(text);
      }
    }
  }

  for (const auto& [count, run] : sets) {
    const std::string tag = std::to_string(count);
    noteFrameParts(table, "list " + tag, run.samples, "list." + tag);
    table.note("blit (" + tag + " run): median " +
               std::to_string(bench::median(get(run.samples, "blit"))) + " ms of " +
               std::to_string(get(run.samples, "blit").size()));
  }
  if (sets.contains(11)) {
    noteFrameParts(table, "prescriptions", sets[11].samples, "prescriptions");
    noteFrameParts(table, "preview", sets[11].samples, "preview");
  }
  table.note(blitKinds());
  table.print();
  return failed ? 1 : 0;
}
