/*
 * Drives one UI instance on a TaskRunner it owns. It mounts the app under a View, MediaQuery and
 * Directionality wrapper, runs frames and rasterises them through a compositor, routes pointer
 * events to gestures, and carries platform messages in both directions. A frame is requested by
 * setting frameScheduled_ and calling onFrameScheduled_ once; the host then calls drawFrame, which
 * runs frame callbacks, microtasks, build, layout, paint, raster and post-frame callbacks in that
 * order. Tasks and microtasks the engine queues capture a weak_ptr to alive_ and return without
 * doing anything once the engine is destroyed. Failures from callbacks, handlers and tasks all go
 * through reportError.
 */
#include "ui/embedder/engine.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "ui/painting/display_list.h"
#include "ui/rendering/painting_context.h"
#include "ui/rendering/render_object.h"
#include "ui/rendering/render_view.h"
#include "ui/widgets/media_query.h"
#include "ui/widgets/render_object_widget.h"
#include "ui/widgets/view.h"

namespace ui {
namespace {
// Per-thread pointer to the first live engine made on this thread; current() returns it.
thread_local Engine* tCurrentEngine = nullptr;
}  // namespace

Engine::Engine(Clock& clock, ViewportMetrics metrics)
    : clock_(clock), runner_(clock), metrics_(metrics) {
  // A second engine made on the same thread leaves the pointer on the first one.
  if (tCurrentEngine == nullptr) tCurrentEngine = this;
  // Work that turns dirty while a frame runs its callbacks, builds, lays out or paints is done by
  // that same frame; only what happens outside those phases asks for another.
  pipelineOwner_ = std::make_unique<PipelineOwner>([this] {
    if (!inFramePipeline_) scheduleFrame();
  });
  buildOwner_ = std::make_unique<BuildOwner>();
  buildOwner_->setOnBuildScheduled([this] {
    if (!inFramePipeline_) scheduleFrame();
  });
  buildOwner_->setErrorHandler([this](const ErrorDetails& details) { reportError(details); });
  buildOwner_->setFrameScheduler(this, this);
  gestures_ = std::make_unique<GestureBinding>(&runner_);
  // Exceptions escaping runner tasks and microtasks are reported under "async" instead of
  // propagating out of runOnce.
  runner_.setErrorHandler([this](std::exception_ptr error) {
    reportError({error, "async", "running a task"});
  });
}

Engine::~Engine() {
  *alive_ = false;
  // Tear the widget tree down while everything it may call still exists.
  if (root_) {
    // The pipeline loses its root before any element unmounts.
    pipelineOwner_->setRootNode(nullptr);
    // Unmounts depth-first, children before their parent; the std::function refers to itself so
    // the lambda can recurse.
    std::function<void(Element&)> unmountAll = [&unmountAll](Element& e) {
      e.visitChildren(unmountAll);
      e.unmount();
    };
    root_->deactivate();
    unmountAll(*root_);
    buildOwner_->finalizeTree();
    root_.reset();
  }
  gestures_.reset();
  frameCallbacks_.clear();
  postFrameCallbacks_.clear();
  // Pending tasks may hold states or futures; drop them before the owners go.
  if (tCurrentEngine == this) tCurrentEngine = nullptr;
}

Engine* Engine::current() { return tCurrentEngine; }

// Null before runApp. The root element's render object is cast straight to RenderView, because
// wrapApp always puts a View at the top of the tree.
RenderView* Engine::renderView() const {
  auto* element = dynamic_cast<RenderObjectElement*>(root_.get());
  return element ? static_cast<RenderView*>(element->renderObject()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Viewport and widgets

void Engine::setViewport(ViewportMetrics metrics) {
  // Equal metrics change nothing. New metrics rebuild the wrapper, so View and MediaQuery see
  // them, and then ask for a frame.
  if (metrics == metrics_) return;
  metrics_ = metrics;
  if (root_) rebuildRoot();
  scheduleFrame();
}

WidgetPtr Engine::wrapApp(const WidgetPtr& app) const {
  // Bottom padding loses whatever the bottom inset covers, floored at zero: padding.bottom 34 with
  // inset 20 gives 14, and with inset 300 gives 0.
  MediaQueryData data{
      .size = metrics_.logicalSize,
      .devicePixelRatio = metrics_.devicePixelRatio,
      .padding = EdgeInsets{metrics_.padding.left, metrics_.padding.top, metrics_.padding.right,
                            std::max(0.0, metrics_.padding.bottom - metrics_.viewInsets.bottom)},
      .viewPadding = metrics_.padding,
      .viewInsets = metrics_.viewInsets,
  };
  return make<View>({
      .size = metrics_.logicalSize,
      .devicePixelRatio = metrics_.devicePixelRatio,
      .child = make<MediaQuery>({
          .data = data,
          .child = make<Directionality>({.textDirection = TextDirection::ltr, .child = app}),
      }),
  });
}

void Engine::rebuildRoot() {
  // The stored app_ is wrapped again, so only the wrapper's data can differ from the previous
  // build.
  WidgetPtr rootWidget = wrapApp(app_);
  buildOwner_->buildScope(*root_, [&] {
    // The root has no parent to call updateChild; update it in place.
    struct Access : Element {
      // The local subclass of Element lets the engine call update on the root.
      static void updateRoot(Element& root, WidgetPtr w) { root.update(std::move(w)); }
    };
    Access::updateRoot(*root_, rootWidget);
  });
  buildOwner_->finalizeTree();
}

void Engine::runApp(WidgetPtr app) {
  assert(app && "runApp needs a widget");
  app_ = std::move(app);
  // The first call builds the element tree and hands its RenderView to the pipeline; later calls
  // only update the existing root with the new app.
  if (!root_) {
    root_ = wrapApp(app_)->createElement();
    root_->attachRootOwner(*buildOwner_);
    buildOwner_->buildScope(*root_, [this] { root_->mount(nullptr, Slot{}); });
    buildOwner_->finalizeTree();
    // Set after finalizeTree, once mounting has created the render view.
    pipelineOwner_->setRootNode(renderView());
  } else {
    rebuildRoot();
  }
  scheduleFrame();
}

// ---------------------------------------------------------------------------------------------
// Frames

void Engine::scheduleFrame() {
  // Requests coalesce: while one frame is pending, the hook is not called again, and drawFrame
  // clears the flag.
  if (frameScheduled_) return;
  frameScheduled_ = true;
  if (onFrameScheduled_) onFrameScheduled_();
}

FrameScheduler::CallbackId Engine::scheduleFrameCallback(FrameCallback callback) {
  CallbackId id = nextCallbackId_++;
  frameCallbacks_.emplace(id, std::move(callback));
  // A frame is always requested, since frame callbacks run only inside drawFrame.
  scheduleFrame();
  return id;
}

// An id that already ran or never existed is ignored, and the requested frame stays scheduled.
void Engine::cancelFrameCallback(CallbackId id) { frameCallbacks_.erase(id); }

// No frame is requested; the callback waits for the next frame that happens anyway.
void Engine::addPostFrameCallback(std::function<void(TimePoint)> callback) {
  postFrameCallbacks_.push_back(std::move(callback));
}

void Engine::drawFrame(TimePoint frameTime) {
  assert(!inFrame_ && "drawFrame does not nest");
  std::shared_ptr<bool> alive = alive_;
  inFrame_ = true;
  // Cleared at the start, so a direct scheduleFrame during this frame requests the next one.
  frameScheduled_ = false;
  frameTime_ = frameTime;
  ++frameCount_;

  // 1. Animation frame callbacks; those scheduled meanwhile wait for the next frame.
  inFramePipeline_ = true;
  // Moved out, so a callback that registers another one puts it in the fresh map and requests the
  // next frame.
  auto callbacks = std::move(frameCallbacks_);
  frameCallbacks_.clear();
  for (auto& [id, callback] : callbacks) {
    // A throwing callback is reported and the remaining callbacks still run.
    try {
      callback(frameTime);
    } catch (...) {
      reportError({std::current_exception(), "scheduler library", "running a frame callback"});
    }
  }
  // 2. What the callbacks queued as microtasks (status listeners, futures).
  runner_.drainMicrotasks();

  // Reset before the pipeline runs, so a frame without a render view reports no damage.
  damage_.clear();
  damageBounds_ = {};

  // 3. Build, then lay out and paint what is dirty.
  if (root_) {
    buildOwner_->buildScope(*root_);
    buildOwner_->finalizeTree();
  }
  if (renderView() != nullptr) {
    pipelineOwner_->flushLayout();
    pipelineOwner_->flushPaint();
    // 4. Raster the frame's layer tree into pixels.
    raster();
  }

  // From here on, newly dirty widgets or render objects schedule another frame again.
  inFramePipeline_ = false;

  // 5. Post-frame callbacks.
  auto post = std::move(postFrameCallbacks_);
  // Moved out, so post-frame callbacks added during this loop wait for the next frame.
  postFrameCallbacks_.clear();
  for (auto& callback : post) {
    try {
      callback(frameTime);
    } catch (...) {
      reportError({std::current_exception(), "scheduler library", "running a post-frame callback"});
    }
  }
  frameTime_.reset();
  inFrame_ = false;
  // Microtasks queued by post-frame callbacks run before drawFrame returns.
  runner_.drainMicrotasks();
}

void Engine::raster() {
  // Logical size times device pixel ratio, rounded, at least 1: 360 x 640 at ratio 2.5 gives 900 x
  // 1600, and a zero width gives 1.
  int width = std::max(1, int(std::lround(metrics_.logicalSize.width * metrics_.devicePixelRatio)));
  int height =
      std::max(1, int(std::lround(metrics_.logicalSize.height * metrics_.devicePixelRatio)));
  const Surface* previous = compositor_.surface();
  // Raster caches are resized only for the first surface or when the pixel size changes.
  if (!previous || previous->width() != width || previous->height() != height) {
    sizeRasterCaches(width, height);
  }
  compositor_.drawFrame(lastFrame(), width, height, metrics_.devicePixelRatio, colors::kWhite);
  damage_ = compositor_.damage();
  damageBounds_ = compositor_.damageBounds();
  // Calls scheduleFrame directly, so the settling request is not suppressed while inFramePipeline_
  // is still set.
  if (compositor_.needsSettlingFrame()) scheduleFrame();
}

std::shared_ptr<const DisplayList> Engine::lastFrame() const {
  RenderView* view = renderView();
  return view ? view->frame() : nullptr;
}

// With no surface yet, the size and stride read 0 and pixels() returns null.
int Engine::pixelWidth() const { return surface() ? surface()->width() : 0; }
int Engine::pixelHeight() const { return surface() ? surface()->height() : 0; }
int Engine::stride() const { return surface() ? surface()->stride() : 0; }
const std::uint8_t* Engine::pixels() const { return surface() ? surface()->data() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Input

HitTestResult Engine::hitTest(Offset position) {
  HitTestResult result;
  if (RenderView* view = renderView()) view->hitTest(result, position);
  return result;
}

void Engine::dispatchPointerEvent(const PointerEvent& event) {
  try {
    // The hit test reaches the render view at event time, so an event before runApp hits nothing.
    gestures_->handlePointerEvent(event, [this](HitTestResult& result, Offset position) {
      if (RenderView* view = renderView()) view->hitTest(result, position);
    });
  } catch (...) {
    reportError({std::current_exception(), "gesture library", "handling a pointer event"});
  }
}

// ---------------------------------------------------------------------------------------------
// Platform messages

void Engine::sendPlatformMessage(const std::string& channel, Bytes message, Reply reply) {
  if (!hostSink_) {
    // Without a host sink, the reply gets an empty message at once, just as if nothing handled it.
    if (reply) reply({});
    return;
  }
  // Replies may come from the host at any time; they run on the UI thread as tasks.
  std::weak_ptr<bool> alive = alive_;
  Reply onUiThread;
  if (reply) {
    TaskRunner* runner = &runner_;
    auto shared = std::make_shared<Reply>(std::move(reply));
    // May be called from any thread. On the runner thread it replies at once; elsewhere it posts
    // the reply as a task. Either way it does nothing once the engine is gone.
    onUiThread = [runner, alive, shared](Bytes bytes) {
      if (alive.expired()) return;
      if (runner->isRunnerThread()) {
        (*shared)(std::move(bytes));
      } else {
        // Boxed so the posted task can move the bytes out instead of copying them.
        auto boxed = std::make_shared<Bytes>(std::move(bytes));
        runner->post([alive, shared, boxed] {
          if (!alive.expired()) (*shared)(std::move(*boxed));
        });
      }
    };
  }
  hostSink_(channel, std::move(message), std::move(onUiThread));
}

void Engine::setMessageHandler(const std::string& channel, MessageHandler handler) {
  // An empty handler unregisters the channel; messages arriving after that are buffered again.
  if (!handler) {
    handlers_.erase(channel);
    return;
  }
  handlers_[channel] = std::move(handler);
  // Installing a handler starts draining whatever was buffered for the channel.
  if (buffered_.count(channel)) deliverBuffered(channel);
}

void Engine::deliverBuffered(const std::string& channel) {
  // One message per microtask: a handler's own follow-up work (queued while it runs) comes
  // before the next buffered message.
  std::weak_ptr<bool> alive = alive_;
  runner_.scheduleMicrotask([this, alive, channel] {
    if (alive.expired()) return;
    auto queue = buffered_.find(channel);
    auto handler = handlers_.find(channel);
    // The chain stops when the handler was removed or the queue emptied in the meantime.
    if (queue == buffered_.end() || handler == handlers_.end()) return;
    Pending next = std::move(queue->second.front());
    queue->second.pop_front();
    // Erasing an emptied queue matters, because handlePlatformMessage treats any entry in
    // buffered_ as older messages still waiting.
    if (queue->second.empty()) buffered_.erase(queue);
    MessageHandler h = handler->second;
    try {
      // A missing reply becomes a no-op, so a handler can always call it.
      h(std::move(next.message), next.reply ? next.reply : Reply([](Bytes) {}));
    } catch (...) {
      reportError({std::current_exception(), "services library",
                   "handling a platform message on " + channel});
    }
    // The next delivery is scheduled only after this handler returns, so each message gets its own
    // microtask.
    if (buffered_.count(channel) && handlers_.count(channel)) deliverBuffered(channel);
  });
}

void Engine::setChannelBufferSize(const std::string& channel, std::size_t capacity) {
  bufferCapacity_[channel] = capacity;
  // Takes effect at once: a queue longer than the new capacity loses its oldest messages now.
  trimBuffer(channel);
}

void Engine::trimBuffer(const std::string& channel) {
  auto queue = buffered_.find(channel);
  if (queue == buffered_.end()) return;
  auto limit = bufferCapacity_.find(channel);
  // Example: capacity 2 with four queued messages drops the first two, and capacity 0 empties and
  // erases the queue.
  std::size_t capacity = limit == bufferCapacity_.end() ? kDefaultChannelBufferSize : limit->second;
  // The oldest messages go first; their senders get the empty ("no handler") reply.
  while (queue->second.size() > capacity) {
    Pending dropped = std::move(queue->second.front());
    queue->second.pop_front();
    std::fprintf(stderr,
                 "A message on channel %s was dropped before the module could handle it: the "
                 "channel's buffer holds %zu message(s).\n",
                 channel.c_str(), capacity);
    if (dropped.reply) dropped.reply({});
  }
  if (queue->second.empty()) buffered_.erase(queue);
}

void Engine::handlePlatformMessage(const std::string& channel, Bytes message, Reply reply) {
  std::weak_ptr<bool> alive = alive_;
  auto boxed = std::make_shared<Pending>(Pending{std::move(message), std::move(reply)});
  // Always posted, even from the UI thread, so a handler never runs inside the sender's call.
  runner_.post([this, alive, channel, boxed] {
    if (alive.expired()) return;
    auto handler = handlers_.find(channel);
    // While older messages wait, a new one joins the queue even if a handler exists, so order is
    // kept.
    if (handler == handlers_.end() || buffered_.count(channel)) {
      // No handler yet (or earlier messages still waiting): keep it, in order.
      buffered_[channel].push_back(std::move(*boxed));
      if (handler != handlers_.end()) {
        deliverBuffered(channel);
      } else {
        // The limit applies only while no handler exists; a queue that a handler is draining is
        // not trimmed.
        trimBuffer(channel);
      }
      return;
    }
    MessageHandler h = handler->second;
    Reply reply = boxed->reply ? boxed->reply : Reply([](Bytes) {});
    try {
      h(std::move(boxed->message), std::move(reply));
    } catch (...) {
      reportError({std::current_exception(), "services library",
                   "handling a platform message on " + channel});
    }
  });
}

std::size_t Engine::bufferedMessageCount(const std::string& channel) const {
  auto it = buffered_.find(channel);
  return it == buffered_.end() ? 0 : it->second.size();
}

// ---------------------------------------------------------------------------------------------
// System calls and errors

void Engine::systemNavigatorPop() {
  if (onSystemNavigatorPop_) onSystemNavigatorPop_();
}

void Engine::setStatusBarStyle(StatusBarStyle style) {
  // An unchanged style is not sent to the host again.
  if (statusBarStyle_ == style) return;
  statusBarStyle_ = style;
  if (onStatusBarStyle_) onStatusBarStyle_(style);
}

void Engine::reportError(const ErrorDetails& details) {
  // An installed handler replaces the stderr report entirely.
  if (errorHandler_) {
    errorHandler_(details);
    return;
  }
  std::cerr << "══╡ EXCEPTION CAUGHT BY " << details.library << " ╞══\n"
            << "The following exception was thrown " << details.context << ":\n"
            << details.message() << "\n";
}

}  // namespace ui
