#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/animation/frame_scheduler.h"
#include "ui/animation/ticker.h"
#include "ui/async/task_runner.h"
#include "ui/foundation/geometry.h"
#include "ui/gestures/gesture_binding.h"
#include "ui/gestures/hit_test.h"
#include "ui/gestures/pointer_event.h"
#include "ui/painting/compositor.h"
#include "ui/painting/raster.h"
#include "ui/widgets/framework.h"

namespace ui {

class DisplayList;
class PipelineOwner;
class RenderView;
class RenderObjectElement;

// What the host says about the surface the module draws into.
struct ViewportMetrics {
  Size logicalSize{390, 844};
  double devicePixelRatio = 1;
  // The safe-area insets (status bar, notch, home indicator), in logical pixels.
  EdgeInsets padding = {};
  // Parts of the surface covered by system UI such as the keyboard.
  EdgeInsets viewInsets = {};
  bool operator==(const ViewportMetrics&) const = default;
};

// The colour of the system status bar's content the module asks for.
enum class StatusBarStyle { light, dark };

// One UI thread's worth of the module: a task runner on a clock, the widget tree, the render
// tree and the frame pipeline (frame callbacks → build → layout → paint → raster into an ARGB32
// surface at the device pixel ratio), pointer input, platform messages and the calls that go out
// to the host.
class Engine final : public FrameScheduler {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // Called once with the answer; no bytes mean "no reply".
  using Reply = std::function<void(Bytes reply)>;
  using MessageHandler = std::function<void(Bytes message, Reply reply)>;
  using HostMessageSink =
      std::function<void(const std::string& channel, Bytes message, Reply reply)>;

  explicit Engine(Clock& clock, ViewportMetrics metrics = {});
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine made on this thread that is still alive, or null.
  static Engine* current();

  TaskRunner& runner() { return runner_; }
  Clock& clock() { return clock_; }

  // Viewport ------------------------------------------------------------------------------------
  const ViewportMetrics& metrics() const { return metrics_; }
  // Applies new metrics: the root is rebuilt (MediaQuery changes) and a frame scheduled.
  void setViewport(ViewportMetrics metrics);

  // Widgets -------------------------------------------------------------------------------------
  // Shows `app` as the root of the widget tree (replacing what was there) and schedules a frame.
  void runApp(WidgetPtr app);
  BuildOwner& buildOwner() { return *buildOwner_; }
  PipelineOwner& pipelineOwner() { return *pipelineOwner_; }
  // The root element (a View), or null before runApp.
  Element* rootElement() const { return root_.get(); }
  RenderView* renderView() const;

  // Frames --------------------------------------------------------------------------------------
  // Asks the host for a frame (the callback set with setOnFrameScheduled).
  void scheduleFrame();
  bool hasScheduledFrame() const { return frameScheduled_; }
  // Called when a frame is wanted; the host then calls drawFrame at its next vsync.
  void setOnFrameScheduled(std::function<void()> callback) {
    onFrameScheduled_ = std::move(callback);
  }
  // Produces a frame stamped `frameTime`: frame callbacks, microtasks, build, layout, paint,
  // raster, then the post-frame callbacks.
  void drawFrame(TimePoint frameTime);
  void drawFrame() { drawFrame(clock_.now()); }
  // Runs `callback` once after the next frame.
  void addPostFrameCallback(std::function<void(TimePoint)> callback);
  // Frames drawn so far.
  int frameCount() const { return frameCount_; }

  // FrameScheduler
  CallbackId scheduleFrameCallback(FrameCallback callback) override;
  void cancelFrameCallback(CallbackId id) override;
  std::optional<TimePoint> currentFrameTime() const override { return frameTime_; }
  bool hasFrameCallbacks() const { return !frameCallbacks_.empty(); }

  // Pixels of the last frame: native-endian ARGB32, premultiplied, rows stride() bytes apart.
  int pixelWidth() const;
  int pixelHeight() const;
  int stride() const;
  const std::uint8_t* pixels() const;
  // The surface of the last frame (null before the first).
  const Surface* surface() const { return compositor_.surface(); }
  // Whether the last frame placed a layer on the nearest whole pixel while it moved, so that the
  // next frame (already scheduled) puts it exactly.
  bool needsSettlingFrame() const { return compositor_.needsSettlingFrame(); }
  // The device pixels the last frame drew again (the rest kept the frame before's pixels):
  // disjoint rectangles and their bounds, empty when nothing changed.
  const std::vector<PixelRect>& damage() const { return damage_; }
  PixelRect damageBounds() const { return damageBounds_; }
  // The display list of the last frame.
  std::shared_ptr<const DisplayList> lastFrame() const;

  // Input ---------------------------------------------------------------------------------------
  // Routes a pointer event: a down is hit tested and the path remembered for the pointer's later
  // events; each target gets the event in its own coordinates, then the gesture arena decides.
  void dispatchPointerEvent(const PointerEvent& event);
  // The hit test of `position` in global logical pixels.
  HitTestResult hitTest(Offset position);
  GestureBinding& gestureBinding() { return *gestures_; }

  // Platform messages ---------------------------------------------------------------------------
  // Sends `message` to the host on `channel`; `reply` (if any) gets the answer.
  void sendPlatformMessage(const std::string& channel, Bytes message, Reply reply);
  // Where messages to the host go (set by the embedding).
  void setHostMessageSink(HostMessageSink sink) { hostSink_ = std::move(sink); }
  // Installs the module's handler for `channel`; null removes it. Messages that arrived while no
  // handler was installed are handed to the new one, in order, one per microtask. Each channel
  // keeps at most its buffer size of them (1 unless set): on overflow the oldest is dropped and
  // its sender gets the empty reply.
  void setMessageHandler(const std::string& channel, MessageHandler handler);
  // The host delivers `message` on `channel`; it reaches the handler as a task of its own.
  void handlePlatformMessage(const std::string& channel, Bytes message, Reply reply);
  std::size_t bufferedMessageCount(const std::string& channel) const;
  static constexpr std::size_t kDefaultChannelBufferSize = 1;
  // How many messages `channel` keeps while it has no handler.
  void setChannelBufferSize(const std::string& channel, std::size_t capacity);

  // System calls to the host --------------------------------------------------------------------
  // The module asks the host to close it (the platform's SystemNavigator.pop).
  void systemNavigatorPop();
  void setOnSystemNavigatorPop(std::function<void()> callback) {
    onSystemNavigatorPop_ = std::move(callback);
  }
  void setStatusBarStyle(StatusBarStyle style);
  void setOnStatusBarStyle(std::function<void(StatusBarStyle)> callback) {
    onStatusBarStyle_ = std::move(callback);
  }
  std::optional<StatusBarStyle> statusBarStyle() const { return statusBarStyle_; }

  // Errors --------------------------------------------------------------------------------------
  // Failures in build, layout, paint, frame callbacks, tasks and gesture callbacks come here.
  // Without a handler they are written to standard error.
  void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
  void reportError(const ErrorDetails& details);

 private:
  WidgetPtr wrapApp(const WidgetPtr& app) const;
  void rebuildRoot();
  void raster();
  void deliverBuffered(const std::string& channel);
  void trimBuffer(const std::string& channel);

  Clock& clock_;
  TaskRunner runner_;
  ViewportMetrics metrics_;
  std::unique_ptr<PipelineOwner> pipelineOwner_;
  std::unique_ptr<BuildOwner> buildOwner_;
  std::unique_ptr<Element> root_;
  WidgetPtr app_;

  bool frameScheduled_ = false;
  bool inFrame_ = false;
  bool inFramePipeline_ = false;  // from the frame callbacks to the raster
  int frameCount_ = 0;
  std::optional<TimePoint> frameTime_;
  std::function<void()> onFrameScheduled_;
  std::map<CallbackId, FrameCallback> frameCallbacks_;
  CallbackId nextCallbackId_ = 1;
  std::vector<std::function<void(TimePoint)>> postFrameCallbacks_;

  Compositor compositor_;
  std::vector<PixelRect> damage_;
  PixelRect damageBounds_;

  std::unique_ptr<GestureBinding> gestures_;

  HostMessageSink hostSink_;
  std::map<std::string, MessageHandler> handlers_;
  struct Pending {
    Bytes message;
    Reply reply;
  };
  std::map<std::string, std::deque<Pending>> buffered_;
  std::map<std::string, std::size_t> bufferCapacity_;

  std::function<void()> onSystemNavigatorPop_;
  std::function<void(StatusBarStyle)> onStatusBarStyle_;
  std::optional<StatusBarStyle> statusBarStyle_;
  ErrorHandler errorHandler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
