// velk-host: the desktop host. It embeds the module through the C interface alone, as a mobile
// app would: it sends the module keys over the host channel, forwards the mouse as touches, shows
// the frames in an SDL window (or none, headless) and quits when the module asks to close. A tour
// file drives it line by line for demonstrations and integration tests.
#include <SDL2/SDL.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_codec.h"
#include "velk/velk_module.h"

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Must match the channel name the module listens on. Messages sent before the module installs its
// handler wait in the channel's buffer.
constexpr const char* kHostChannel = "com.velk.test_velk_module/result";

// Defaults to a 390x844 logical surface at ratio 3. The folder defaults are relative to the
// working directory.
struct Options {
  std::string keysFile;
  std::string documents = "velk-host-data/documents";
  std::string cache = "velk-host-data/cache";
  std::string assets;
  double width = 390;
  double height = 844;
  double dpr = 3;
  bool headless = false;
  std::string tourFile;
  std::string screenshots = "velk-host-screenshots";
};

void usage() {
  std::cerr << "usage: velk-host [--keys FILE] [--documents DIR] [--cache DIR] [--assets DIR]\n"
               "                 [--size 390x844] [--dpr 3] [--headless] [--tour FILE]\n"
               "                 [--screenshots DIR]\n";
}

// Returns false on an unknown flag, a flag missing its value, or a size or ratio that does not
// parse. main then prints the usage and exits with 2.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances i past the value it takes, so the loop does not read the value again as a flag.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--keys") {
      if (!value(o.keysFile)) return false;
    } else if (a == "--documents") {
      if (!value(o.documents)) return false;
    } else if (a == "--cache") {
      if (!value(o.cache)) return false;
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--size") {
      // Both numbers are required. For example, "390x844" sets width 390 and height 844, while
      // "390" fails.
      if (!value(v) || std::sscanf(v.c_str(), "%lfx%lf", &o.width, &o.height) != 2) return false;
    } else if (a == "--dpr") {
      if (!value(v)) return false;
      try {
        o.dpr = std::stod(v);
      } catch (...) {
        return false;
      }
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--tour") {
      if (!value(o.tourFile)) return false;
    } else if (a == "--screenshots") {
      if (!value(o.screenshots)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The assets folder: the option, then VELK_ASSETS_DIR, then the source tree's.
std::string assetsFolder(const Options& o) {
  if (!o.assets.empty()) return o.assets;
  // An empty VELK_ASSETS_DIR counts as unset.
  if (const char* env = std::getenv("VELK_ASSETS_DIR"); env && *env) return env;
  return VELK_HOST_ASSETS_DIR;
}

// Expects tightly packed RGBA rows of width * 4 bytes, so the buffer must hold width * height * 4
// bytes.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
              int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png != nullptr && info != nullptr;
  // If libpng reports an error, it jumps back here with a non-zero value, which leads to the else
  // branch. The file and the libpng structures are released on both paths.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

// Owns the engine and the SDL objects. The destructor destroys the engine first, then the texture,
// renderer and window, and quits SDL last.
class Host {
 public:
  explicit Host(Options options) : o_(std::move(options)) {}
  ~Host() {
    if (engine_ != nullptr) velk_engine_destroy(engine_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_Quit();
  }

  // Opens the window only when the host is not headless. It then creates the engine, installs the
  // callbacks with this Host as their user data, starts the module, and reads the keys. Each
  // failure is reported and returns false.
  bool start() {
    if (!o_.headless) {
      if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "velk-host: no display (" << SDL_GetError() << "); use --headless\n";
        return false;
      }
      sdl_ = true;
      window_ = SDL_CreateWindow("Velk module", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 static_cast<int>(o_.width), static_cast<int>(o_.height),
                                 SDL_WINDOW_SHOWN);
      renderer_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
      if (renderer_ == nullptr) {
        std::cerr << "velk-host: cannot open a window: " << SDL_GetError() << "\n";
        return false;
      }
      // Stays at (Uint32)-1 in headless mode or when SDL has no event numbers left, and in that
      // case the wake callback pushes nothing.
      wakeEvent_ = SDL_RegisterEvents(1);
    }
    // Value-initialising zeroes every field, including safe_area, so the surface has no insets.
    // struct_size tells the module which layout the host was compiled with.
    velk_engine_config config{};
    config.struct_size = sizeof config;
    // The c_str pointers point into o_ and this local string, which live for the whole create
    // call.
    std::string assets = assetsFolder(o_);
    config.documents_directory = o_.documents.c_str();
    config.cache_directory = o_.cache.c_str();
    config.assets_directory = assets.c_str();
    config.logical_width = o_.width;
    config.logical_height = o_.height;
    config.device_pixel_ratio = o_.dpr;
    if (velk_status s = velk_engine_create(&config, &engine_); s != VELK_OK) {
      std::cerr << "velk-host: cannot create the engine: " << velk_status_text(s) << "\n";
      return false;
    }
    // Only sets a flag. runWindow checks it once per round, and a tour never checks it.
    velk_engine_set_close_callback(
        engine_, [](void* self) { static_cast<Host*>(self)->closeRequested_ = true; }, this);
    velk_engine_set_error_callback(
        engine_, [](const char* message, void*) { std::cerr << "module: " << message << "\n"; },
        nullptr);
    // Can run on any thread, so it reads the atomic wakeEvent_ and only pushes an SDL event. That
    // event ends the wait in runWindow early.
    velk_engine_set_wake_callback(
        engine_,
        [](void* self) {
          auto* host = static_cast<Host*>(self);
          if (host->wakeEvent_ != static_cast<Uint32>(-1)) {
            SDL_Event event{};
            event.type = host->wakeEvent_;
            SDL_PushEvent(&event);
          }
        },
        this);
    if (velk_engine_start(engine_) != VELK_OK) {
      std::cerr << "velk-host: start failed: " << velk_engine_last_error(engine_) << "\n";
      return false;
    }
    if (!o_.keysFile.empty()) {
      std::ifstream in(o_.keysFile);
      if (!in) {
        std::cerr << "velk-host: cannot read " << o_.keysFile << "\n";
        return false;
      }
      std::stringstream text;
      text << in.rdbuf();
      keysText_ = text.str();
      // A tour sends them itself, with a bare "keys" line, so that it can show the screen before.
      if (o_.tourFile.empty()) sendKeys(keysText_, /*print=*/false);
    }
    return true;
  }

  // Interactive: until the window closes or the module asks to close.
  int runWindow() {
    // Loops until the window is closed or the module asks to close. It waits for events, then runs
    // one step per round.
    bool quit = false;
    while (!quit && !closeRequested_) {
      int64_t delay = -1;
      velk_engine_next_task_delay(engine_, &delay);
      int needed = 0;
      velk_engine_needs_frame(engine_, &needed);
      // Waits 8 ms while a frame is wanted. Otherwise it waits until the next timer, capped at 100
      // ms, or 100 ms when nothing waits for time. For example, a delay of 30 waits 30 ms and a
      // delay of 500 waits 100 ms.
      int wait = needed ? 8 : (delay < 0 ? 100 : static_cast<int>(std::min<int64_t>(delay, 100)));
      SDL_Event event;
      // After the first event, drains every pending event before stepping, so a burst of mouse
      // motion costs one frame.
      if (SDL_WaitEventTimeout(&event, wait)) {
        do {
          quit |= handleEvent(event);
        } while (SDL_PollEvent(&event));
      }
      step();
    }
    if (closeRequested_) std::cout << "velk-host: the module asked to close\n";
    return 0;
  }

  // Runs the tour file; 0 when every line passed.
  int runTour() {
    // Returns 2 when the tour cannot be read, 1 at the first failing line, and 0 when every line
    // passed.
    std::ifstream in(o_.tourFile);
    if (!in) {
      std::cerr << "velk-host: cannot read the tour " << o_.tourFile << "\n";
      return 2;
    }
    std::filesystem::create_directories(o_.screenshots);
    // Lets start-up tasks and the first frame run before the first line is read.
    pump(std::chrono::milliseconds(50));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Trims trailing spaces, tabs and carriage returns, then leading blanks. For a line made
      // only of blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and the result is empty,
      // so the line is skipped.
      std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
      trimmed.erase(0, trimmed.find_first_not_of(" \t"));
      if (trimmed.empty() || trimmed[0] == '#') continue;
      std::string problem;
      if (!runLine(trimmed, problem)) {
        std::cerr << "tour " << o_.tourFile << ":" << number << ": " << trimmed
                  << "\n  failed: " << problem << "\n";
        return 1;
      }
    }
    std::cout << "tour passed; screenshots in " << o_.screenshots << "\n";
    return 0;
  }

 private:
  // One round of the loop: tasks, then a frame when one is wanted.
  void step() {
    // Runs the tasks before asking for a frame, so a frame the tasks requested is drawn in the
    // same round.
    velk_engine_run_tasks(engine_);
    int needed = 0;
    velk_engine_needs_frame(engine_, &needed);
    if (needed && velk_engine_draw_frame(engine_) == VELK_OK) present();
  }

  // The do-while runs at least one step, even for a zero duration. Rounds are 4 ms apart, and SDL
  // events are polled only when there is a window.
  void pump(std::chrono::milliseconds duration) {
    auto until = Clock::now() + duration;
    do {
      step();
      if (sdl_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    } while (Clock::now() < until);
  }

  // Frames until what the screen shows stops moving: the texts and their places stay the same for
  // half a second (a spinner or a playing video does not hold it), at most ten seconds.
  void settle() {
    // Counts as stable only when the digest is unchanged and no task is ready now. A delay of 0
    // resets the half-second clock. After ten seconds it returns without further notice.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    auto stableSince = Clock::now();
    std::uint64_t last = 0;
    while (Clock::now() < deadline) {
      pump(std::chrono::milliseconds(16));
      std::uint64_t digest = 0;
      velk_engine_debug_scene_digest(engine_, &digest);
      int64_t delay = -1;
      velk_engine_next_task_delay(engine_, &delay);
      if (digest != last || delay == 0) {
        last = digest;
        stableSince = Clock::now();
      } else if (Clock::now() - stableSince > std::chrono::milliseconds(500)) {
        return;
      }
    }
  }

  // Brings the window up to date with the frame just drawn: only the part that changed is read
  // out, in the module's own pixel layout (no conversion), and uploaded.
  void present() {
    // frame_ is resized to the current frame's w * h * 4 bytes on every call. A size change comes
    // with the whole frame damaged, so the bytes added by the resize get filled.
    int32_t w = 0, h = 0;
    if (velk_engine_frame_size(engine_, &w, &h) != VELK_OK) return;
    // A frame of a new size comes with all of it damaged.
    frameWidth_ = w;
    frameHeight_ = h;
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    frame_.resize(stride * static_cast<std::size_t>(h));
    velk_rect damage{};
    velk_engine_take_frame_damage(engine_, &damage);
    if (damage.width <= 0 || damage.height <= 0) return;
    // Writes only the damaged rectangle into frame_, at its place in a whole-frame layout. frame_
    // therefore builds up the complete current frame across calls.
    velk_engine_read_pixels_region(engine_, VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED, &damage,
                                   frame_.data(), frame_.size(), stride);
    // A headless host stops here, after keeping frame_ and its size current for the screenshot
    // command.
    if (!sdl_) return;
    if (texture_ == nullptr || textureWidth_ != w || textureHeight_ != h) {
      if (texture_) SDL_DestroyTexture(texture_);
      // 0xAARRGGBB words: the module's layout. The frame is opaque, so premultiplied or not
      // shows the same.
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      textureWidth_ = w;
      textureHeight_ = h;
      // Uploading the whole frame is possible because frame_ already holds every pixel of the
      // current frame.
      damage = {0, 0, w, h};  // a new texture starts empty
    }
    // The source pointer starts at the damage's top-left pixel in frame_, and the pitch is a whole
    // frame row.
    const SDL_Rect changed{damage.x, damage.y, damage.width, damage.height};
    SDL_UpdateTexture(texture_, &changed,
                      frame_.data() + static_cast<std::size_t>(damage.y) * stride +
                          static_cast<std::size_t>(damage.x) * 4,
                      static_cast<int>(stride));
    // Copies the whole texture into the whole window. The window has the logical size and the
    // texture the physical size, so the frame is scaled down by the pixel ratio.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Returns true when the window was closed.
  bool handleEvent(const SDL_Event& event) {
    // Only the left button becomes a touch, and motion is forwarded only while it is held. Window
    // coordinates are passed on as logical pixels because the window was created at the logical
    // size.
    switch (event.type) {
      case SDL_QUIT:
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION: {
        if (event.type == SDL_MOUSEMOTION && !(event.motion.state & SDL_BUTTON_LMASK)) break;
        if (event.type != SDL_MOUSEMOTION && event.button.button != SDL_BUTTON_LEFT) break;
        int x = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
        int y = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
        velk_pointer_phase phase = event.type == SDL_MOUSEBUTTONDOWN ? VELK_POINTER_DOWN
                                   : event.type == SDL_MOUSEBUTTONUP ? VELK_POINTER_UP
                                                                     : VELK_POINTER_MOVE;
        touch(phase, x, y);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Scrolls at the mouse position. Each wheel notch is 40 logical pixels, and the sign is
        // flipped, so wheel-up gives a negative scroll_dy.
        velk_pointer_event e{VELK_POINTER_SCROLL, 0, double(x),
                             double(y),           0, -40.0 * event.wheel.y};
        velk_engine_send_pointer_event(engine_, &e);
        break;
      }
      case SDL_KEYDOWN:
        // Escape and Backspace act as the system back. Whether a route was popped is ignored.
        if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE) {
          int handled = 0;
          velk_engine_pop_route(engine_, &handled);
        }
        break;
      default:
        break;
    }
    return false;
  }

  void touch(velk_pointer_phase phase, double x, double y) {
    // Every touch uses pointer 1, so only one press is in progress at a time.
    velk_pointer_event e{phase, 1, x, y, 0, 0};
    velk_engine_send_pointer_event(engine_, &e);
  }

  // Presses, moves in 12 equal steps 16 ms apart, and lifts at the end point. For example, dy =
  // -240 moves 20 pixels up per step. A tap passes zero deltas, so every move stays on the press
  // point.
  void gesture(double x, double y, double dx, double dy) {
    touch(VELK_POINTER_DOWN, x, y);
    pump(std::chrono::milliseconds(16));
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
      touch(VELK_POINTER_MOVE, x + dx * i / steps, y + dy * i / steps);
      pump(std::chrono::milliseconds(16));
    }
    // A pause before lifting, so the release carries no fling.
    pump(std::chrono::milliseconds(120));
    touch(VELK_POINTER_UP, x + dx, y + dy);
    pump(std::chrono::milliseconds(16));
  }

  // The keys' JSON text is sent as one JSON string, so the codec writes it as a text value, not as
  // a map.
  void sendKeys(const std::string& json, bool print) { send("getResult", Json(json), print); }

  void send(const std::string& method, const Json& argument, bool print) {
    Bytes message = host::encodeMethodCall(method, argument);
    // Holds the reply line on this stack frame. The reply callback fills it from inside pump,
    // which runs the module's tasks on this thread.
    struct Box {
      std::optional<std::string> line;
    } box;
    velk_engine_send_platform_message(
        engine_, kHostChannel, message.data(), message.size(),
        [](const uint8_t* bytes, size_t length, void* data) {
          Bytes reply(bytes, bytes + length);
          static_cast<Box*>(data)->line = host::describeReply(reply);
        },
        &box);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!box.line && Clock::now() < deadline) pump(std::chrono::milliseconds(8));
    if (print) std::cout << "reply: " << box.line.value_or("none within 10 s") << std::endl;
  }

  using Bytes = host::Bytes;

  // A quoted text at the start of `rest` (the quotes removed); the remainder stays in `rest`.
  static bool quoted(std::string& rest, std::string& text) {
    // Has no escapes: the text ends at the next quote. For example, rest `"Next" 0 -40` gives the
    // text Next and leaves ` 0 -40`.
    if (rest.empty() || rest[0] != '"') return false;
    auto end = rest.find('"', 1);
    if (end == std::string::npos) return false;
    text = rest.substr(1, end - 1);
    rest = rest.substr(end + 1);
    return true;
  }

  // The command is the first word, and rest is what follows it with leading spaces removed. Each
  // command pumps, so its effects are on screen before the next line is read.
  bool runLine(const std::string& line, std::string& problem) {
    std::string command = line.substr(0, line.find(' '));
    std::string rest = line.size() > command.size() ? line.substr(command.size() + 1) : "";
    rest.erase(0, rest.find_first_not_of(' '));
    std::cout << "> " << line << std::endl;
    if (command == "keys") {
      // A bare "keys" sends the keys of --keys.
      if (rest.empty() && keysText_.empty()) return problem = "no --keys file was given", false;
      sendKeys(rest.empty() ? keysText_ : rest, true);
      return true;
    }
    if (command == "send") {
      std::string method = rest.substr(0, rest.find(' '));
      // A send without an argument sends null. The argument is parsed with exceptions turned off,
      // and is_discarded marks invalid JSON.
      std::string argument = rest.size() > method.size() ? rest.substr(method.size() + 1) : "null";
      Json value = Json::parse(argument, nullptr, false);
      if (value.is_discarded()) return problem = "the argument is not JSON", false;
      send(method, value, true);
      return true;
    }
    if (command == "wait") {
      // std::stoi throws on a non-number. The exception leaves runTour, and main's catch turns it
      // into exit code 1.
      pump(std::chrono::milliseconds(std::stoi(rest)));
      return true;
    }
    if (command == "settle") {
      settle();
      return true;
    }
    if (command == "tap" || command == "expect" || command == "expect-not" || command == "drag") {
      std::string text;
      if (!quoted(rest, text)) return problem = "expected a quoted text", false;
      // Pumps one frame first, so the search looks at a frame that includes the previous command's
      // effects.
      pump(std::chrono::milliseconds(16));
      double x = 0, y = 0;
      velk_status found = velk_engine_debug_find_text(engine_, text.c_str(), &x, &y);
      if (command == "expect-not") {
        if (found == VELK_OK) return problem = "\"" + text + "\" is on screen", false;
        return true;
      }
      if (found != VELK_OK) return problem = "\"" + text + "\" is not on screen", false;
      if (command == "tap") {
        // An optional offset taps beside the text, e.g. the tile above a caption.
        double dx = 0, dy = 0;
        // Both offsets are needed, otherwise both stay 0. For example, `tap "Caption" 0 -60` taps
        // 60 pixels above the caption's centre.
        if (std::sscanf(rest.c_str(), "%lf %lf", &dx, &dy) != 2) dx = dy = 0;
        gesture(x + dx, y + dy, 0, 0);
      }
      if (command == "drag") {
        double dx = 0, dy = 0;
        if (std::sscanf(rest.c_str(), "%lf %lf", &dx, &dy) != 2) {
          return problem = "expected dx dy", false;
        }
        gesture(x, y, dx, dy);
      }
      return true;
    }
    if (command == "tap-key" || command == "drag-key") {
      // The key is the first word. A tap-key ignores anything after it and passes zero deltas,
      // which makes a plain tap.
      std::string key = rest.substr(0, rest.find(' '));
      double x = 0, y = 0;
      if (velk_engine_debug_find_key(engine_, key.c_str(), &x, &y) != VELK_OK) {
        return problem = "no element with the key " + key + " on screen", false;
      }
      double dx = 0, dy = 0;
      if (command == "drag-key" &&
          std::sscanf(rest.c_str() + key.size(), "%lf %lf", &dx, &dy) != 2) {
        return problem = "expected dx dy", false;
      }
      gesture(x, y, dx, dy);
      return true;
    }
    if (command == "scroll") {
      // The finger moves up by dy: the content scrolls down by dy.
      gesture(o_.width / 2, o_.height / 2, 0, -std::stod(rest));
      return true;
    }
    if (command == "back") {
      int handled = 0;
      velk_engine_pop_route(engine_, &handled);
      pump(std::chrono::milliseconds(16));
      return true;
    }
    if (command == "screenshot") {
      pump(std::chrono::milliseconds(16));
      if (frame_.empty()) return problem = "no frame yet", false;
      std::string path = (std::filesystem::path(o_.screenshots) / (rest + ".png")).string();
      // Reads fresh straight-alpha RGBA from the engine rather than using frame_, whose
      // premultiplied BGRA only gives the buffer its size.
      std::vector<std::uint8_t> rgba(frame_.size());
      velk_engine_read_pixels(engine_, rgba.data(), rgba.size(),
                              static_cast<std::size_t>(frameWidth_) * 4);
      if (!writePng(path, rgba, frameWidth_, frameHeight_)) {
        return problem = "cannot write " + path, false;
      }
      std::cout << "screenshot: " << path << std::endl;
      return true;
    }
    problem = "unknown command";
    return false;
  }

  Options o_;
  velk_engine* engine_ = nullptr;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  // Atomic because the wake callback reads it on any thread. A value of (Uint32)-1 means there is
  // no event to push.
  std::atomic<Uint32> wakeEvent_{static_cast<Uint32>(-1)};
  bool closeRequested_ = false;
  std::string keysText_;
  // The last frame as the window shows it, in the module's own pixel layout.
  std::vector<std::uint8_t> frame_;
  // Set by present for every frame drawn, including headless ones, and used to size screenshots.
  int frameWidth_ = 0, frameHeight_ = 0;
};

}  // namespace

// Exits with 2 on bad options or --headless without a tour, and with 1 when start fails or an
// exception escapes. Otherwise it returns the result of the tour or the window loop.
int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    usage();
    return 2;
  }
  try {
    Host host(options);
    if (!host.start()) return 1;
    if (!options.tourFile.empty()) return host.runTour();
    if (options.headless) {
      std::cerr << "velk-host: --headless needs a --tour\n";
      return 2;
    }
    return host.runWindow();
  } catch (const std::exception& e) {
    std::cerr << "velk-host: " << e.what() << "\n";
    return 1;
  }
}
