// The C interface of include/velk/velk_module.h over ui::Engine. Every entry point catches
// everything: a failure becomes a status code and the engine's last error text.
#include "velk/velk_module.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "module/embedding/pixel_readout.h"
#include "module/embedding/system_chrome.h"
#include "module/main.h"
#include "platform/box/box_store.h"
#include "platform/channels/method_codec.h"
#include "platform/paths/application_paths.h"
#include "platform/paths/asset_paths.h"
#include "platform/paths/private_directories.h"
#include "platform/widgets/media_scope.h"
#include "ui/async/clock.h"
#include "ui/embedder/engine.h"
#include "ui/painting/fonts.h"
#include "ui/rendering/render_box.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text.h"

namespace {

// One engine at a time: the key store, the folders and the fonts are process-wide.
std::atomic<bool> gEngineAlive{false};

// Rethrows the stored exception only to read its message: a std::exception gives its what() text,
// and anything else thrown gives "unknown failure". The start-up completion handler uses it to
// word its report.
std::string failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// Calls the host's reply callback exactly once: with the module's answer, or with no bytes when
// the answer can no longer come (the engine went first).
class ReplyOnce {
 public:
  // Holds the host's callback and user data until the first send. Instances live behind a
  // shared_ptr that every copy of the engine's reply function shares.
  ReplyOnce(velk_reply_callback callback, void* userData)
      : callback_(callback), userData_(userData) {}
  // Runs when the last copy of the reply function is dropped. If the engine never answered, the
  // host still gets its one call, with a null pointer and length 0. After a real send, callback_
  // is null and this does nothing.
  ~ReplyOnce() { send({}); }
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;

  // The callback is cleared before it is called, so a second send does nothing, including one made
  // from inside the callback. An empty answer reaches the host as a null pointer with length 0,
  // never as a pointer into an empty vector.
  void send(const std::vector<std::uint8_t>& bytes) {
    if (callback_ == nullptr) return;
    auto callback = std::exchange(callback_, nullptr);
    callback(bytes.empty() ? nullptr : bytes.data(), bytes.size(), userData_);
  }

 private:
  velk_reply_callback callback_;
  void* userData_;
};

// NaN and infinities fail the isfinite checks before any comparison counts. The physical size is
// capped at 16384 on each side: width 400 at ratio 3 gives 1200 and passes, while width 6000 at
// ratio 3 gives 18000 and is refused. Insets may be zero but not negative.
bool validMetrics(double width, double height, double ratio, const velk_insets& insets) {
  auto finiteNonNegative = [](double v) { return std::isfinite(v) && v >= 0; };
  return std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0 &&
         std::isfinite(ratio) && ratio > 0 && ratio <= 16 && width * ratio <= 16384 &&
         height * ratio <= 16384 && finiteNonNegative(insets.top) &&
         finiteNonNegative(insets.right) && finiteNonNegative(insets.bottom) &&
         finiteNonNegative(insets.left);
}

// Only renames velk_insets fields into EdgeInsets and does no checking, so callers run
// validMetrics first.
ui::ViewportMetrics metricsOf(double width, double height, double ratio,
                              const velk_insets& insets) {
  return {
      .logicalSize = {width, height},
      .devicePixelRatio = ratio,
      .padding = ui::EdgeInsets{
          .left = insets.left, .top = insets.top, .right = insets.right, .bottom = insets.bottom}};
}

// Sizes the decoded-picture budget for the surface the metrics give.
void sizeMediaForSurface(platform::MediaServices& media, const ui::ViewportMetrics& metrics) {
  // Rounds the physical size up, so a partial pixel still counts: 100.3 logical at ratio 3 is
  // 300.9, which gives 301. Runs at create and after every viewport change.
  media.setSurfaceSize(
      static_cast<int>(std::ceil(metrics.logicalSize.width * metrics.devicePixelRatio)),
      static_cast<int>(std::ceil(metrics.logicalSize.height * metrics.devicePixelRatio)));
}

// The text an element shows, when it is a text widget (a RichText made by a Text counts once,
// through the Text).
bool shownText(const ui::Element& e, std::string* text) {
  // A Text is matched before anything else, and its plainText is what counts.
  if (auto* plain = dynamic_cast<const ui::Text*>(&e.widget())) {
    *text = plain->plainText();
    return true;
  }
  if (auto* rich = dynamic_cast<const ui::RichText*>(&e.widget())) {
    // A RichText counts only when its parent widget is not a Text. That way a Text and the
    // RichText under it give one match, not two, for both find-text and the digest.
    if (e.parent() == nullptr || dynamic_cast<const ui::Text*>(&e.parent()->widget()) == nullptr) {
      *text = rich->text().toPlainText();
      return true;
    }
  }
  return false;
}

// The laid-out box of an element in global logical pixels.
bool globalRect(const ui::Element& e, ui::Rect* rect) {
  auto* box = dynamic_cast<ui::RenderBox*>(e.findRenderObject());
  // An element with no RenderBox, one not laid out yet, or one that is detached has no rectangle,
  // and callers skip it.
  if (box == nullptr || !box->hasSize() || !box->attached()) return false;
  // A null ancestor asks for the transform to the root, which gives global coordinates.
  ui::Matrix transform = box->getTransformTo(nullptr);
  ui::Offset a = transform.transformPoint({0, 0});
  ui::Offset b = transform.transformPoint({box->size().width, box->size().height});
  *rect = {std::min(a.dx, b.dx), std::min(a.dy, b.dy), std::max(a.dx, b.dx), std::max(a.dy, b.dy)};
  return true;
}

// Walks the tree depth first, visiting each parent before its children. An Offstage whose
// offstage() is true is skipped together with its whole subtree.
void visitOnstage(ui::Element& e, const std::function<bool(ui::Element&)>& visit, bool* stop) {
  // visitChildren cannot be cut short, so once a visit returns true, every later call ends here at
  // once.
  if (*stop) return;
  if (auto* offstage = dynamic_cast<const ui::Offstage*>(&e.widget())) {
    if (offstage->offstage()) return;
  }
  if (visit(e)) {
    *stop = true;
    return;
  }
  e.visitChildren([&](ui::Element& child) { visitOnstage(child, visit, stop); });
}

}  // namespace

// The handle the C interface hands out. gEngineAlive allows only one to exist at a time.
struct velk_engine {
  // Declared before engine, so it is built before the engine it is passed to and destroyed after
  // it.
  ui::RealClock clock;
  std::unique_ptr<ui::Engine> engine;
  // Owned here: the fallback registration only holds it weakly.
  std::shared_ptr<platform::MediaServices> media;
  // Cleared at the start of every guarded call, so after a success it reads as empty.
  // velk_engine_last_error hands out its c_str.
  std::string lastError;
  // Set once by velk_engine_start, and never reset. Destroy releases the key store only when this
  // is set.
  bool started = false;
  // Keeps the task returned by velk::main alive until destroy resets it.
  std::optional<ui::Task<void>> startUp;
  std::map<int, ui::Offset> pointers;  // last position of each pressed pointer
  // The bounds of what frames changed since the host last took them, and the frame size they
  // are for.
  ui::PixelRect damage;
  // Both start at 0, so the first frame drawn with a surface always marks its whole area as
  // damaged.
  int damagedWidth = 0;
  int damagedHeight = 0;

  // Called when the engine reports a system navigator pop.
  velk_close_callback onClose = nullptr;
  void* onCloseData = nullptr;
  velk_status_bar_callback onStatusBar = nullptr;
  void* onStatusBarData = nullptr;
  // When this is null, reportError writes to standard error instead.
  velk_error_callback onError = nullptr;
  void* onErrorData = nullptr;

  // Guarded: the runner calls the wake-up handler on whichever thread posts.
  std::mutex wakeMutex;
  // Written under wakeMutex by velk_engine_set_wake_callback and read under it by the wake
  // handler, which may run on any posting thread.
  velk_wake_callback onWake = nullptr;
  void* onWakeData = nullptr;

  // Callback first; without one, the message goes to standard error with a "velk: " prefix.
  void reportError(const std::string& message) {
    if (onError != nullptr) {
      onError(message.c_str(), onErrorData);
    } else {
      std::cerr << "velk: " << message << "\n";
    }
  }

  void statusBar(const velk_status_bar_style& style) {
    // A style is dropped when no status-bar callback is set.
    if (onStatusBar != nullptr) onStatusBar(&style, onStatusBarData);
  }

  // Messages the module sends to the host: the system channel becomes the status-bar callback;
  // the module calls nothing else on the host, so other channels get no reply.
  void fromModule(const std::string& channel, std::vector<std::uint8_t> message,
                  const ui::Engine::Reply& reply) {
    if (channel == velk::kSystemChannel) {
      // Only the system channel is decoded. Any other channel goes straight to the empty reply at
      // the end.
      auto call = platform::StandardMethodCodec::decodeMethodCall(message);
      if (call.method == velk::kSetSystemUiOverlayStyle) {
        // Zero-initialised, so has_color stays 0 unless the map carries a colour of integer type.
        velk_status_bar_style style{};
        if (auto* map = call.arguments.getIf<platform::EncodableMap>()) {
          for (const auto& [key, value] : *map) {
            auto* name = key.getIf<std::string>();
            // Keys that are not strings are skipped, as are values of any other type.
            if (name == nullptr) continue;
            if (*name == "statusBarColor" && value.is<std::int64_t>()) {
              style.has_color = 1;
              // The cast keeps the low 32 bits. 0xFF336699 is above the int32 maximum and so
              // arrives here as an int64.
              style.color = static_cast<std::uint32_t>(value.get<std::int64_t>());
            } else if (*name == "statusBarColor" && value.is<std::int32_t>()) {
              // The codec writes a colour that fits in 32 signed bits as a 32-bit integer.
              style.has_color = 1;
              // A colour such as 0x00336699 fits in 32 signed bits and arrives as int32. The cast
              // to uint32 gives back the same bits.
              style.color = static_cast<std::uint32_t>(value.get<std::int32_t>());
            } else if (*name == "statusBarIconBrightness" && value.is<std::string>()) {
              // Any string other than "light" maps to dark.
              style.icon_brightness = value.get<std::string>() == "light" ? VELK_BRIGHTNESS_LIGHT
                                                                          : VELK_BRIGHTNESS_DARK;
            }
          }
        }
        statusBar(style);
        // The module gets a success envelope with an empty result, and only when it asked for a
        // reply.
        if (reply) reply(platform::StandardMethodCodec::encodeSuccessEnvelope({}));
        return;
      }
    }
    // Other methods and other channels are answered with no bytes.
    if (reply) reply({});
  }
};

namespace {

// Runs `body` with every failure turned into a status and the engine's last error.
template <class F>
velk_status guarded(velk_engine* engine, F&& body) {
  // A null handle is refused before lastError is touched, because there is nowhere to write the
  // message.
  if (engine == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  try {
    // Cleared first, so a message left in lastError always belongs to the latest call.
    engine->lastError.clear();
    return body();
  } catch (const std::exception& e) {
    engine->lastError = e.what();
  } catch (...) {
    engine->lastError = "unknown failure";
  }
  // Reached only after a throw. Every thrown failure maps to VELK_ERROR_INTERNAL.
  return VELK_ERROR_INTERNAL;
}

// Sets the error text and returns the given status, so callers can write return fail(...).
velk_status fail(velk_engine* engine, velk_status status, std::string message) {
  engine->lastError = std::move(message);
  return status;
}

// The first element accepted by `matches` whose centre is on the surface and hit tests to the
// element's own render object (so it is not covered by a later route or a barrier).
velk_status findTouchable(velk_engine* engine, const std::function<bool(ui::Element&)>& matches,
                          double* outX, double* outY) {
  // Before the first build there is no root, and the call reports not found.
  ui::Element* root = engine->engine->rootElement();
  if (root == nullptr) return fail(engine, VELK_ERROR_NOT_FOUND, "nothing is shown yet");
  const ui::Size surface = engine->engine->metrics().logicalSize;
  std::optional<ui::Offset> found;
  bool stop = false;
  visitOnstage(
      *root,
      [&](ui::Element& e) {
        if (!matches(e)) return false;
        ui::Rect rect;
        if (!globalRect(e, &rect)) return false;
        ui::Offset centre = rect.center();
        // The centre must lie in [0, width) × [0, height) of the logical surface. A box that is
        // scrolled or pushed off the surface does not count.
        if (centre.dx < 0 || centre.dy < 0 || centre.dx >= surface.width ||
            centre.dy >= surface.height) {
          return false;
        }
        ui::RenderObject* target = e.findRenderObject();
        // Hit tests at the centre. A match needs the element's own render object among the path
        // entries, so a box covered by a later route or a modal barrier is passed over, and the
        // walk goes on.
        auto result = engine->engine->hitTest(centre);
        for (const auto& entry : result.path()) {
          if (entry.target() == static_cast<ui::HitTestTarget*>(target)) {
            found = centre;
            return true;
          }
        }
        return false;
      },
      &stop);
  if (!found) return fail(engine, VELK_ERROR_NOT_FOUND, "nothing touchable matches");
  *outX = found->dx;
  *outY = found->dy;
  return VELK_OK;
}

}  // namespace

extern "C" {

// Returns static strings the caller must not free. A value outside the enum, which a C host can
// pass, falls through to "unknown status".
const char* velk_status_text(velk_status status) {
  switch (status) {
    case VELK_OK:
      return "ok";
    case VELK_ERROR_INVALID_ARGUMENT:
      return "invalid argument";
    case VELK_ERROR_INVALID_STATE:
      return "invalid state";
    case VELK_ERROR_NOT_FOUND:
      return "not found";
    case VELK_ERROR_BUFFER_TOO_SMALL:
      return "buffer too small";
    case VELK_ERROR_INTERNAL:
      return "internal error";
  }
  return "unknown status";
}

velk_status velk_engine_create(const velk_engine_config* config, velk_engine** outEngine) {
  // The output is nulled before any other check, so every failure leaves the host with a null
  // handle.
  if (outEngine == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  *outEngine = nullptr;
  // A config smaller than this build's struct is refused.
  if (config == nullptr || config->struct_size < sizeof(velk_engine_config)) {
    return VELK_ERROR_INVALID_ARGUMENT;
  }
  auto nonEmpty = [](const char* s) { return s != nullptr && s[0] != '\0'; };
  if (!nonEmpty(config->documents_directory) || !nonEmpty(config->cache_directory) ||
      !nonEmpty(config->assets_directory) ||
      !validMetrics(config->logical_width, config->logical_height, config->device_pixel_ratio,
                    config->safe_area)) {
    return VELK_ERROR_INVALID_ARGUMENT;
  }
  bool expected = false;
  // Only one create can win. A second one, even from another thread, gets VELK_ERROR_INVALID_STATE
  // until destroy or the failure path below clears the flag.
  if (!gEngineAlive.compare_exchange_strong(expected, true)) return VELK_ERROR_INVALID_STATE;
  try {
    auto made = std::make_unique<velk_engine>();
    // Folders made here are owner-only; ones the host made stay as the host made them.
    platform::createPrivateDirectories(config->documents_directory);
    platform::createPrivateDirectories(config->cache_directory);
    platform::setApplicationDocumentsDirectory(config->documents_directory);
    platform::setApplicationCacheDirectory(config->cache_directory);
    ui::FontLibrary::setAssetsDirectory(config->assets_directory);
    platform::setAssetsDirectory(config->assets_directory);
    made->engine = std::make_unique<ui::Engine>(
        made->clock, metricsOf(config->logical_width, config->logical_height,
                               config->device_pixel_ratio, config->safe_area));
    // Network pictures load through the file cache in the host's cache folder.
    made->media =
        std::make_shared<platform::MediaServices>(made->engine->runner(), config->cache_directory);
    // Sized from the engine's metrics rather than the raw config, the same way set_viewport does
    // it.
    sizeMediaForSurface(*made->media, made->engine->metrics());
    platform::MediaServices::setFallback(made->media);
    // A raw pointer is captured in every handler. The engine that holds the handlers belongs to
    // this object, and destroy resets the engine before deleting it.
    velk_engine* self = made.get();
    ui::Engine& engine = *made->engine;
    engine.setHostMessageSink(
        [self](const std::string& channel, ui::Engine::Bytes message, ui::Engine::Reply reply) {
          self->fromModule(channel, std::move(message), reply);
        });
    engine.setOnSystemNavigatorPop([self] {
      if (self->onClose != nullptr) self->onClose(self->onCloseData);
    });
    engine.setOnStatusBarStyle([self](ui::StatusBarStyle style) {
      velk_status_bar_style out{};
      out.icon_brightness =
          style == ui::StatusBarStyle::light ? VELK_BRIGHTNESS_LIGHT : VELK_BRIGHTNESS_DARK;
      self->statusBar(out);
    });
    engine.setErrorHandler([self](const ui::ErrorDetails& details) {
      // The context names the source of the failure when there is one; the library name is the
      // fallback.
      std::string where = details.context.empty() ? details.library : details.context;
      self->reportError(where.empty() ? details.message() : where + ": " + details.message());
    });
    engine.runner().setWakeUpHandler([self] {
      std::lock_guard lock(self->wakeMutex);
      if (self->onWake != nullptr) self->onWake(self->onWakeData);
    });
    *outEngine = made.release();
    return VELK_OK;
  } catch (...) {
    // No handle exists yet, so the failure text cannot be kept. Only the status and the freed flag
    // remain.
    gEngineAlive = false;
    return VELK_ERROR_INTERNAL;
  }
}

void velk_engine_destroy(velk_engine* engine) {
  if (engine == nullptr) return;
  try {
    // Cleared first so no wake-up reaches the host while the rest is torn down.
    engine->engine->runner().setWakeUpHandler(nullptr);
    // Queued key-store writes finish while the runner they report to still exists; the next
    // engine gets a store of its own.
    if (engine->started) platform::BoxStore::releaseInstance();
    // The start-up task goes before the engine it runs on.
    engine->startUp.reset();
    // The media services must go before the runner: widgets still holding them let go while the
    // engine tears its tree down.
    platform::MediaServices::setFallback(nullptr);
    engine->media.reset();
    engine->engine.reset();
  } catch (...) {
    // Nothing can be reported any more; the memory still goes.
  }
  delete engine;
  // The flag is cleared only after the memory is gone, so a new create cannot overlap this
  // engine's process-wide state.
  gEngineAlive = false;
}

const char* velk_engine_last_error(const velk_engine* engine) {
  // A null handle gives an empty string. Otherwise the pointer stays valid until the next call on
  // this engine changes lastError.
  return engine == nullptr ? "" : engine->lastError.c_str();
}

velk_status velk_engine_start(velk_engine* engine) {
  return guarded(engine, [&] {
    // A second start is refused, even after start-up has finished or failed.
    if (engine->started) return fail(engine, VELK_ERROR_INVALID_STATE, "already started");
    engine->started = true;
    ui::Task<void> startUp = velk::main();
    // A failed start-up is only reported through the error callback. The call still returns
    // VELK_OK.
    startUp.onComplete([engine](const ui::Future<void>& done) {
      if (done.hasError()) engine->reportError("start-up failed: " + failureText(done.error()));
    });
    engine->startUp = std::move(startUp);
    return VELK_OK;
  });
}

velk_status velk_engine_run_tasks(velk_engine* engine) {
  return guarded(engine, [&] {
    // Runs queued work until the runner is idle, on the calling thread.
    engine->engine->runner().runUntilIdle();
    return VELK_OK;
  });
}

velk_status velk_engine_next_task_delay(velk_engine* engine, int64_t* outMilliseconds) {
  if (outMilliseconds == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    ui::TaskRunner& runner = engine->engine->runner();
    // The answer is 0 when work is ready now and -1 when nothing is queued. Otherwise it is the
    // milliseconds until the next timer, truncated: a timer due in 1.9 ms gives 1, and an overdue
    // one gives 0.
    if (runner.hasReadyWork()) {
      *outMilliseconds = 0;
    } else if (auto due = runner.nextTimerDue()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - runner.now());
      *outMilliseconds = std::max<int64_t>(0, left.count());
    } else {
      *outMilliseconds = -1;
    }
    return VELK_OK;
  });
}

velk_status velk_engine_set_wake_callback(velk_engine* engine, velk_wake_callback callback,
                                          void* userData) {
  return guarded(engine, [&] {
    // Swapped under the same lock the wake handler takes, so a wake-up sees either the old pair or
    // the new one, never a mix.
    std::lock_guard lock(engine->wakeMutex);
    engine->onWake = callback;
    engine->onWakeData = userData;
    return VELK_OK;
  });
}

velk_status velk_engine_send_platform_message(velk_engine* engine, const char* channel,
                                              const uint8_t* bytes, size_t length,
                                              velk_reply_callback callback, void* userData) {
  // A null byte pointer is allowed only with length 0, which sends an empty message.
  if (engine == nullptr || channel == nullptr || channel[0] == '\0' ||
      (bytes == nullptr && length != 0)) {
    return VELK_ERROR_INVALID_ARGUMENT;
  }
  return guarded(engine, [&] {
    std::vector<std::uint8_t> message(bytes, bytes + length);
    ui::Engine::Reply reply;
    if (callback != nullptr) {
      // The reply is shared so that copies of the function all send through one ReplyOnce. If the
      // engine drops every copy without answering, the host still gets one empty reply.
      auto once = std::make_shared<ReplyOnce>(callback, userData);
      reply = [once](ui::Engine::Bytes answer) { once->send(answer); };
    }
    engine->engine->handlePlatformMessage(channel, std::move(message), std::move(reply));
    return VELK_OK;
  });
}

velk_status velk_engine_set_viewport(velk_engine* engine, double logicalWidth, double logicalHeight,
                                     double devicePixelRatio, velk_insets safeArea) {
  // Invalid metrics are refused before anything changes.
  if (engine == nullptr || !validMetrics(logicalWidth, logicalHeight, devicePixelRatio, safeArea)) {
    return VELK_ERROR_INVALID_ARGUMENT;
  }
  return guarded(engine, [&] {
    engine->engine->setViewport(metricsOf(logicalWidth, logicalHeight, devicePixelRatio, safeArea));
    // Runs after setViewport so the media budget follows the metrics the engine now holds.
    sizeMediaForSurface(*engine->media, engine->engine->metrics());
    return VELK_OK;
  });
}

velk_status velk_engine_send_pointer_event(velk_engine* engine, const velk_pointer_event* event) {
  // The x and y coordinates are checked for every phase. Scroll amounts are checked only in the
  // scroll case.
  if (engine == nullptr || event == nullptr || !std::isfinite(event->x) ||
      !std::isfinite(event->y)) {
    return VELK_ERROR_INVALID_ARGUMENT;
  }
  return guarded(engine, [&] {
    const ui::Offset position{event->x, event->y};
    const ui::TimePoint now = engine->clock.now();
    auto& pointers = engine->pointers;
    auto known = pointers.find(event->pointer);
    switch (event->phase) {
      case VELK_POINTER_DOWN:
        // A second down for a pointer that is still pressed is refused, and the map stays as it
        // was.
        if (known != pointers.end()) {
          return fail(engine, VELK_ERROR_INVALID_STATE, "pointer is already down");
        }
        pointers[event->pointer] = position;
        engine->engine->dispatchPointerEvent(ui::PointerEvent::down(event->pointer, position, now));
        return VELK_OK;
      case VELK_POINTER_MOVE:
        // A move from a pointer that is not pressed is ignored and still returns OK. Its delta is
        // measured from the last known position: a move from (10, 20) to (13, 18) sends (3, −2).
        if (known == pointers.end()) return VELK_OK;
        engine->engine->dispatchPointerEvent(
            ui::PointerEvent::move(event->pointer, position, position - known->second, now));
        known->second = position;
        return VELK_OK;
      case VELK_POINTER_UP:
      case VELK_POINTER_CANCEL:
        if (known == pointers.end()) return VELK_OK;
        // Up and cancel forget the pointer before dispatch, so a handler that throws cannot leave
        // it pressed. An unknown pointer is ignored.
        pointers.erase(known);
        engine->engine->dispatchPointerEvent(
            event->phase == VELK_POINTER_UP
                ? ui::PointerEvent::up(event->pointer, position, now)
                : ui::PointerEvent::cancel(event->pointer, position, now));
        return VELK_OK;
      case VELK_POINTER_SCROLL:
        // A scroll needs no pressed pointer and no pointer id.
        if (!std::isfinite(event->scroll_dx) || !std::isfinite(event->scroll_dy)) {
          return fail(engine, VELK_ERROR_INVALID_ARGUMENT, "scroll amount is not finite");
        }
        engine->engine->dispatchPointerEvent(
            ui::PointerEvent::scroll(position, {event->scroll_dx, event->scroll_dy}, now));
        return VELK_OK;
    }
    // Reached for any phase value outside the enum.
    return fail(engine, VELK_ERROR_INVALID_ARGUMENT, "unknown pointer phase");
  });
}

velk_status velk_engine_pop_route(velk_engine* engine, int* outHandled) {
  if (outHandled == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    *outHandled = 0;
    ui::Element* root = engine->engine->rootElement();
    ui::NavigatorState* navigator = nullptr;
    bool stop = false;
    if (root != nullptr) {
      // The walk stops at the first NavigatorState it meets, visiting parents before children,
      // which is the outermost navigator on the stage.
      visitOnstage(
          *root,
          [&navigator](ui::Element& e) {
            auto* stateful = dynamic_cast<ui::StatefulElement*>(&e);
            if (stateful == nullptr) return false;
            navigator = dynamic_cast<ui::NavigatorState*>(&stateful->state());
            return navigator != nullptr;
          },
          &stop);
    }
    // The outermost navigator is the module's; its first route never goes.
    if (navigator != nullptr && navigator->canPop()) {
      navigator->pop();
      *outHandled = 1;
    }
    return VELK_OK;
  });
}

velk_status velk_engine_needs_frame(velk_engine* engine, int* outNeeded) {
  if (outNeeded == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    *outNeeded = engine->engine->hasScheduledFrame() ? 1 : 0;
    return VELK_OK;
  });
}

velk_status velk_engine_draw_frame(velk_engine* engine) {
  return guarded(engine, [&] {
    engine->engine->drawFrame();
    // What changed since the host last took the damage: all of a frame of a new size.
    if (const ui::Surface* surface = engine->engine->surface()) {
      // A size change discards the old damage and marks the whole new frame. For example, going
      // from 800×600 to 1600×1200 gives damage of {0, 0, 1600, 1200}. Otherwise each draw's bounds
      // are added to what has not been taken yet.
      if (surface->width() != engine->damagedWidth || surface->height() != engine->damagedHeight) {
        engine->damage = {0, 0, surface->width(), surface->height()};
        engine->damagedWidth = surface->width();
        engine->damagedHeight = surface->height();
      } else {
        engine->damage = engine->damage.unite(engine->engine->damageBounds());
      }
    }
    return VELK_OK;
  });
}

velk_status velk_engine_frame_size(velk_engine* engine, int32_t* outWidth, int32_t* outHeight) {
  if (outWidth == nullptr || outHeight == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    // Checked against the surface, because the pixel size only means something after a draw.
    if (engine->engine->surface() == nullptr) {
      return fail(engine, VELK_ERROR_INVALID_STATE, "no frame has been drawn");
    }
    *outWidth = engine->engine->pixelWidth();
    *outHeight = engine->engine->pixelHeight();
    return VELK_OK;
  });
}

velk_status velk_engine_take_frame_damage(velk_engine* engine, velk_rect* outDamage) {
  if (outDamage == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    // Taking the damage also resets it, so each change is reported once. An empty rectangle
    // reaches the host as all zeros.
    const ui::PixelRect damage = std::exchange(engine->damage, {});
    *outDamage = damage.isEmpty()
                     ? velk_rect{0, 0, 0, 0}
                     : velk_rect{damage.left, damage.top, damage.width(), damage.height()};
    return VELK_OK;
  });
}

velk_status velk_engine_read_pixels_region(velk_engine* engine, velk_pixel_format format,
                                           const velk_rect* region, uint8_t* buffer,
                                           size_t bufferSize, size_t stride) {
  if (buffer == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  // A C host may pass any number: read it as one before trusting it as the enum.
  std::underlying_type_t<velk_pixel_format> raw;
  // Copies the raw bytes so a value outside the enum is compared as a plain number.
  std::memcpy(&raw, &format, sizeof raw);
  if (raw != VELK_PIXEL_FORMAT_RGBA8888 && raw != VELK_PIXEL_FORMAT_BGRA8888_PREMULTIPLIED) {
    return VELK_ERROR_INVALID_ARGUMENT;
  }
  return guarded(engine, [&] {
    const ui::Engine& e = *engine->engine;
    if (e.surface() == nullptr) {
      return fail(engine, VELK_ERROR_INVALID_STATE, "no frame has been drawn");
    }
    const auto width = static_cast<size_t>(e.pixelWidth());
    const auto height = static_cast<size_t>(e.pixelHeight());
    // Dividing instead of multiplying avoids overflow. A frame 100 pixels wide needs a stride of
    // at least 400, and with 50 rows at that stride the buffer needs at least 20000 bytes. The
    // buffer must hold the whole frame even when only a region is read, because pixels land at the
    // same place they have in the frame.
    if (stride < width * 4 || bufferSize / stride < height) {
      return fail(engine, VELK_ERROR_BUFFER_TOO_SMALL, "the buffer cannot hold the frame");
    }
    ui::PixelRect rect{0, 0, e.pixelWidth(), e.pixelHeight()};
    if (region != nullptr) {
      const ui::PixelRect asked{region->x, region->y, region->x + region->width,
                                region->y + region->height};
      // A region lies inside the frame only when clipping it to the frame leaves it unchanged.
      if (region->width < 0 || region->height < 0 || asked.intersect(rect) != asked) {
        return fail(engine, VELK_ERROR_INVALID_ARGUMENT, "the region is not inside the frame");
      }
      rect = asked;
    }
    // The source stride comes from the engine and may differ from the host's stride.
    velk::copyPixels(e.pixels(), static_cast<size_t>(e.stride()), buffer, stride, rect,
                     raw == VELK_PIXEL_FORMAT_RGBA8888 ? velk::PixelFormat::rgba
                                                       : velk::PixelFormat::bgraPremultiplied);
    return VELK_OK;
  });
}

velk_status velk_engine_read_pixels(velk_engine* engine, uint8_t* buffer, size_t bufferSize,
                                    size_t stride) {
  // Reads the whole frame as straight-alpha RGBA.
  return velk_engine_read_pixels_region(engine, VELK_PIXEL_FORMAT_RGBA8888, nullptr, buffer,
                                        bufferSize, stride);
}

velk_status velk_engine_set_close_callback(velk_engine* engine, velk_close_callback callback,
                                           void* userData) {
  return guarded(engine, [&] {
    // Replacing the callback also replaces its user data. Passing null turns the close notice off.
    engine->onClose = callback;
    engine->onCloseData = userData;
    return VELK_OK;
  });
}

velk_status velk_engine_set_status_bar_callback(velk_engine* engine,
                                                velk_status_bar_callback callback, void* userData) {
  return guarded(engine, [&] {
    // Passing null drops later status-bar styles.
    engine->onStatusBar = callback;
    engine->onStatusBarData = userData;
    return VELK_OK;
  });
}

velk_status velk_engine_set_error_callback(velk_engine* engine, velk_error_callback callback,
                                           void* userData) {
  return guarded(engine, [&] {
    // Passing null sends errors back to standard error.
    engine->onError = callback;
    engine->onErrorData = userData;
    return VELK_OK;
  });
}

velk_status velk_engine_debug_find_text(velk_engine* engine, const char* text, double* outX,
                                        double* outY) {
  if (text == nullptr || outX == nullptr || outY == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    // Matches the shown text exactly and returns the centre of the first touchable match in walk
    // order.
    const std::string wanted = text;
    return findTouchable(
        engine,
        [&wanted](ui::Element& e) {
          std::string shown;
          return shownText(e, &shown) && shown == wanted;
        },
        outX, outY);
  });
}

velk_status velk_engine_debug_find_key(velk_engine* engine, const char* value, double* outX,
                                       double* outY) {
  if (value == nullptr || outX == nullptr || outY == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    const std::string wanted = value;
    return findTouchable(
        engine,
        [&wanted](ui::Element& e) {
          // Only a ValueKey holding a string can match, and only when its value is exactly the one
          // given.
          auto* key = dynamic_cast<const ui::ValueKey<std::string>*>(e.widget().key().get());
          if (key == nullptr || key->value() != wanted) return false;
          // The key's own element may have no box of its own to hit; its render object's does.
          return true;
        },
        outX, outY);
  });
}

velk_status velk_engine_debug_scene_digest(velk_engine* engine, uint64_t* outDigest) {
  if (outDigest == nullptr) return VELK_ERROR_INVALID_ARGUMENT;
  return guarded(engine, [&] {
    // FNV-1a over each shown text followed by its rounded global left and top, in walk order. It
    // changes when the text or position of a text element changes, but not when its size or colour
    // does. With nothing shown, the result is the offset basis.
    std::uint64_t digest = 1469598103934665603ull;  // FNV-1a
    auto mix = [&digest](const std::string& bytes) {
      for (unsigned char c : bytes) {
        digest ^= c;
        digest *= 1099511628211ull;
      }
    };
    if (ui::Element* root = engine->engine->rootElement()) {
      bool stop = false;
      visitOnstage(
          *root,
          [&](ui::Element& e) {
            std::string shown;
            ui::Rect rect;
            if (shownText(e, &shown) && globalRect(e, &rect)) {
              mix(shown);
              mix(std::to_string(std::lround(rect.left)) + "," +
                  std::to_string(std::lround(rect.top)));
            }
            return false;
          },
          &stop);
    }
    *outDigest = digest;
    return VELK_OK;
  });
}

}  // extern "C"
