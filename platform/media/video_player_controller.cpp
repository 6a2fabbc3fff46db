#include "platform/media/video_player_controller.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/media/media_error.h"

namespace platform {
namespace {

std::string numberText(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

const char* flag(bool b) { return b ? "true" : "false"; }

std::string rangesText(const std::vector<DurationRange>& ranges) {
  std::string text;
  for (const DurationRange& range : ranges) text += (text.empty() ? "" : ", ") + range.toString();
  return text;
}

}  // namespace

double VideoPlayerValue::aspectRatio() const {
  if (!isInitialized || size.width <= 0 || size.height <= 0) return 1.0;
  const double ratio = size.width / size.height;
  return ratio > 0 ? ratio : 1.0;
}

std::string VideoPlayerValue::toString() const {
  return "VideoPlayerValue(duration: " + durationText(duration) + ", size: Size(" +
         numberText(size.width) + ", " + numberText(size.height) +
         "), position: " + durationText(position) + ", buffered: [" + rangesText(buffered) +
         "], isInitialized: " + flag(isInitialized) + ", isPlaying: " + flag(isPlaying) +
         ", isLooping: " + flag(isLooping) + ", isBuffering: " + flag(isBuffering) +
         ", isCompleted: " + flag(isCompleted) + ", volume: " + numberText(volume) +
         ", errorDescription: " + (errorDescription ? *errorDescription : "null") + ")";
}

// The listeners of one controller, shared with its subscriptions.
struct VideoPlayerController::Subscription::Registry {
  std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> listeners;
  std::uint64_t nextId = 1;
};

VideoPlayerController::Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

VideoPlayerController::Subscription& VideoPlayerController::Subscription::operator=(
    Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void VideoPlayerController::Subscription::cancel() {
  if (auto registry = registry_.lock()) registry->listeners.erase(id_);
  registry_.reset();
  id_ = 0;
}

VideoPlayerController::FrameSizeRequest::FrameSizeRequest(
    std::weak_ptr<VideoPlayerController> controller, std::uint64_t id)
    : controller_(controller), id_(id), release_([controller, id] {
        if (auto self = controller.lock()) self->setFrameSizeRequest(id, std::nullopt);
      }) {}

void VideoPlayerController::FrameSizeRequest::update(TargetSize size) {
  if (!release_.active()) return;
  if (auto controller = controller_.lock()) controller->setFrameSizeRequest(id_, size);
}

std::shared_ptr<VideoPlayerController> VideoPlayerController::network(std::string url) {
  assert(ui::TaskRunner::current() && "a video player needs a task runner on this thread");
  return create(std::move(url), VideoSourceKind::network, *ui::TaskRunner::current());
}

std::shared_ptr<VideoPlayerController> VideoPlayerController::file(std::string path) {
  assert(ui::TaskRunner::current() && "a video player needs a task runner on this thread");
  return create(std::move(path), VideoSourceKind::file, *ui::TaskRunner::current());
}

std::shared_ptr<VideoPlayerController> VideoPlayerController::create(std::string source,
                                                                     VideoSourceKind kind,
                                                                     ui::TaskRunner& runner,
                                                                     TargetSize maxFrameSize) {
  auto controller = std::shared_ptr<VideoPlayerController>(
      new VideoPlayerController(std::move(source), kind, runner, maxFrameSize));
  controller->startDecoder();
  return controller;
}

VideoPlayerController::VideoPlayerController(std::string source, VideoSourceKind kind,
                                             ui::TaskRunner& runner, TargetSize maxFrameSize)
    : runner_(runner),
      source_(std::move(source)),
      kind_(kind),
      maxFrameSize_(maxFrameSize),
      listeners_(std::make_shared<Subscription::Registry>()) {}

VideoPlayerController::~VideoPlayerController() { dispose(); }

void VideoPlayerController::startDecoder() {
  // The decoder's events come from its thread; each one becomes a task here, and is dropped
  // if the controller has gone by then.
  std::weak_ptr<VideoPlayerController> weak = weak_from_this();
  ui::TaskRunner* runner = &runner_;
  VideoDecoder::Events events{
      .opened =
          [weak, runner](const VideoInfo& info) {
            runner->post([weak, info] {
              if (auto self = weak.lock()) self->onOpened(info);
            });
          },
      .failed =
          [weak, runner](const std::string& message) {
            runner->post([weak, message] {
              if (auto self = weak.lock()) self->onFailed(message);
            });
          },
      .framesAvailable =
          [weak, runner] {
            runner->post([weak] {
              if (auto self = weak.lock()) self->present();
            });
          },
  };
  decoder_ = std::make_unique<VideoDecoder>(source_, kind_, std::move(events), frameSizing());
  decoder_->setLooping(value_.isLooping);
}

ui::Future<void> VideoPlayerController::initialize() {
  if (initialized_.valid()) return initialized_;
  initialization_.emplace(runner_);
  initialized_ = initialization_->future();
  if (disposed_) {
    initialization_->setError(std::make_exception_ptr(MediaError("Video player was disposed")));
    return initialized_;
  }
  // What the decoder said before anybody asked takes effect at once: a player that initialises a
  // video opened ahead of it finds it initialised, with its first frame, in the same build.
  auto keepAlive = weak_from_this().lock();  // a listener may drop the last owner
  const Opening opening = std::exchange(opening_, {});
  if (opening.opened) onOpened(*opening.opened);
  if (opening.failure) onFailed(*opening.failure);
  return initialized_;
}

void VideoPlayerController::onOpened(const VideoInfo& info) {
  if (disposed_) return;
  if (!initialization_) {
    opening_.opened = info;  // the video stays uninitialised until initialize()
    return;
  }
  VideoPlayerValue next = value_;
  next.duration = info.duration;
  next.size = ui::Size{static_cast<double>(info.width), static_cast<double>(info.height)};
  next.isInitialized = true;
  anchorTime_ = runner_.now();
  // The decoder has queued the first frame by now: the value turns initialised with its picture.
  present(std::move(next));
  if (initialization_) initialization_->setValue();
}

void VideoPlayerController::onFailed(const std::string& message) {
  if (disposed_) return;
  if (!initialization_) {
    opening_.failure = message;
    return;
  }
  freezeClock();
  cancelTick();
  VideoPlayerValue next = value_;
  next.errorDescription = message;
  next.isPlaying = false;
  next.isBuffering = false;
  update(next, false);
  if (initialization_) initialization_->setError(std::make_exception_ptr(MediaError(message)));
}

void VideoPlayerController::play() {
  if (disposed_ || value_.hasError()) return;
  VideoPlayerValue next = value_;
  if (next.isInitialized &&
      (next.isCompleted || (next.duration > ui::Duration(0) && next.position >= next.duration))) {
    restartAt(ui::Duration(0), next);
  }
  next.isPlaying = true;
  next.isCompleted = false;
  present(std::move(next));
}

void VideoPlayerController::pause() {
  if (disposed_ || !value_.isPlaying) return;
  freezeClock();
  cancelTick();
  VideoPlayerValue next = value_;
  next.isPlaying = false;
  next.isBuffering = false;
  present(std::move(next));
}

void VideoPlayerController::setLooping(bool looping) {
  if (disposed_) return;
  if (decoder_) decoder_->setLooping(looping);
  VideoPlayerValue next = value_;
  next.isLooping = looping;
  update(next, false);
}

void VideoPlayerController::seekTo(ui::Duration position) {
  if (disposed_ || !value_.isInitialized || value_.hasError()) return;
  position = std::max(position, ui::Duration(0));
  if (value_.duration > ui::Duration(0)) position = std::min(position, value_.duration);
  VideoPlayerValue next = value_;
  restartAt(position, next);
  next.isCompleted = false;
  present(std::move(next));
}

void VideoPlayerController::setVolume(double volume) {
  if (disposed_) return;
  VideoPlayerValue next = value_;
  next.volume = std::clamp(volume, 0.0, 1.0);
  update(next, false);
}

VideoPlayerController::Subscription VideoPlayerController::addListener(
    std::function<void()> listener) {
  const auto id = listeners_->nextId++;
  listeners_->listeners.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
  return Subscription(listeners_, id);
}

VideoPlayerController::FrameSizeRequest VideoPlayerController::requestFrameSize(TargetSize size) {
  const std::uint64_t id = nextFrameSizeRequest_++;
  setFrameSizeRequest(id, size);
  return FrameSizeRequest(weak_from_this(), id);
}

FrameSizing VideoPlayerController::frameSizing() const {
  // The largest request on each side, within maxFrameSize.
  FrameSizing sizing{.cap = maxFrameSize_};
  for (const auto& [id, size] : frameSizeRequests_) {
    sizing.views.width = std::max(sizing.views.width, size.width);
    sizing.views.height = std::max(sizing.views.height, size.height);
  }
  return sizing;
}

void VideoPlayerController::setFrameSizeRequest(std::uint64_t id, std::optional<TargetSize> size) {
  const FrameSizing before = frameSizing();
  // A view that is not laid out yet asks for nothing.
  if (size && size->width > 0 && size->height > 0) {
    frameSizeRequests_[id] = *size;
  } else {
    frameSizeRequests_.erase(id);
  }
  if (decoder_ && frameSizing() != before) decoder_->setFrameSizing(frameSizing());
}

void VideoPlayerController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  cancelTick();
  decoder_.reset();  // joins the decoder thread
  listeners_->listeners.clear();
}

void VideoPlayerController::restartAt(ui::Duration position, VideoPlayerValue& next) {
  ++serial_;
  if (decoder_) decoder_->seek(position, serial_);
  cancelTick();
  anchor_ = position;
  anchorTime_ = runner_.now();
  clockRunning_ = false;  // runs again once the frames at the new position are there
  loopOffset_ = ui::Duration(0);
  next.position = position;
}

ui::Duration VideoPlayerController::timelineAt(ui::TimePoint now) const {
  return clockRunning_ ? anchor_ + (now - anchorTime_) : anchor_;
}

void VideoPlayerController::freezeClock() {
  anchor_ = timelineAt(runner_.now());
  anchorTime_ = runner_.now();
  clockRunning_ = false;
}

void VideoPlayerController::cancelTick() {
  if (tick_) runner_.cancelTimer(*tick_);
  tick_.reset();
}

// Frame pacing: the playback clock lives here, on the runner's clock, and the decoder keeps a
// few frames queued ahead of it. Each tick takes the latest frame that is due (dropping any it
// was too late for) and sleeps until the next queued one is. With nothing queued ahead and the
// clip not finished, the clock stops (buffering) and the decoder's next frame wakes it again.
void VideoPlayerController::present(VideoPlayerValue next) {
  if (disposed_ || !decoder_ || !next.isInitialized || next.hasError()) {
    update(next, false);
    return;
  }
  cancelTick();
  const ui::TimePoint now = runner_.now();
  const ui::Duration at = timelineAt(now);
  VideoDecoder::Due due = decoder_->takeDue(at, serial_, /*orFirst=*/!frame_);

  if (due.buffered) next.buffered = std::move(*due.buffered);

  // 1. The frame to show. A frame of the decoder's next pass after looping was switched off
  //    ends this pass instead.
  bool frameChanged = false;
  bool end = due.end;
  if (due.latest) {
    if (due.latest->loopOffset != loopOffset_ && !next.isLooping) {
      end = true;
    } else {
      frame_ = std::move(due.latest->image);
      loopOffset_ = due.latest->loopOffset;
      frameChanged = true;
    }
  }

  // 2. The end of the clip: go round again, or stop at the end.
  if (end) {
    if (next.isLooping) {
      restartAt(ui::Duration(0), next);
      next.isBuffering = true;
    } else {
      freezeClock();
      next.isPlaying = false;
      next.isBuffering = false;
      next.isCompleted = true;
      next.position = next.duration;
    }
    update(next, frameChanged);
    return;
  }

  ui::Duration position = std::max(at - loopOffset_, ui::Duration(0));
  if (next.duration > ui::Duration(0)) position = std::min(position, next.duration);
  next.position = position;

  // 3. Nothing queued beyond now and more to come: wait for the decoder (buffering), with
  //    the clock stopped if playing. Otherwise keep the clock running and wake at the next frame.
  const bool starving = !due.nextAt && !due.ended;
  next.isBuffering = starving;
  if (next.isPlaying) {
    if (starving) {
      freezeClock();
    } else {
      if (!clockRunning_) {
        anchor_ = at;
        anchorTime_ = now;
        clockRunning_ = true;
      }
      if (due.nextAt) {
        std::weak_ptr<VideoPlayerController> weak = weak_from_this();
        tick_ = runner_.startTimer(*due.nextAt - at, [weak] {
          if (auto self = weak.lock()) {
            self->tick_.reset();
            self->present();
          }
        });
      }
    }
  }
  update(next, frameChanged);
}

void VideoPlayerController::update(const VideoPlayerValue& next, bool frameChanged) {
  if (next == value_ && !frameChanged) return;
  value_ = next;
  notifyListeners();
}

void VideoPlayerController::notifyListeners() {
  auto keepAlive = weak_from_this().lock();  // a listener may drop the last owner
  auto registry = listeners_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void()>>>> snapshot(
      registry->listeners.begin(), registry->listeners.end());
  for (auto& [id, listener] : snapshot) {
    if (disposed_) return;
    if (registry->listeners.count(id)) (*listener)();  // skip one removed meanwhile
  }
}

}  // namespace platform
