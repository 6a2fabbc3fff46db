#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/video_decoder.h"
#include "ui/async/future.h"
#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/subscription.h"
#include "ui/painting/image.h"

namespace platform {

// Where playback of one video stands, as a value: compared, copied and printed whole.
struct VideoPlayerValue {
  ui::Duration duration{0};
  ui::Size size = ui::Size::zero();
  ui::Duration position{0};
  // What has been loaded: a local file whole, a stream as far as it has arrived.
  std::vector<DurationRange> buffered;
  bool isInitialized = false;
  bool isPlaying = false;
  bool isLooping = false;
  bool isBuffering = false;
  bool isCompleted = false;
  double volume = 1.0;
  std::optional<std::string> errorDescription;

  bool hasError() const { return errorDescription.has_value(); }
  // Width over height; 1 before initialisation or for an empty or degenerate size.
  double aspectRatio() const;
  // "VideoPlayerValue(duration: 0:00:01.000000, size: Size(64.0, 48.0), ...)", every field.
  std::string toString() const;
  bool operator==(const VideoPlayerValue&) const = default;
};

// Plays one video, from the network (http and https only) or from a local file, and shows its
// frames as images. Decoding runs on the controller's own thread; everything here, listeners
// included, runs on the UI thread of the runner it was made on, whose clock drives playback,
// and that runner must outlive the controller. Only the picture is played: the embedding has no
// audio output, so the volume is only kept in the value.
class VideoPlayerController : public std::enable_shared_from_this<VideoPlayerController> {
 public:
  // Unregisters its listener when it goes (or on cancel()); may outlive the controller.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { cancel(); }
    void cancel();

   private:
    friend class VideoPlayerController;
    struct Registry;
    Subscription(std::weak_ptr<Registry> registry, std::uint64_t id)
        : registry_(std::move(registry)), id_(id) {}
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
  };

  // A view's wish for frames at the size it draws them, in pixels: frames are scaled to fit
  // inside the largest size that live requests ask for, smaller or larger than the video (see
  // FrameSizing), and inside maxFrameSize. The request ends when its handle goes (or on
  // cancel()); may outlive the controller.
  class FrameSizeRequest {
   public:
    FrameSizeRequest() = default;
    // Asks for `size` from now on (nothing once cancelled).
    void update(TargetSize size);
    void cancel() { release_.cancel(); }
    bool isActive() const { return release_.active(); }

   private:
    friend class VideoPlayerController;
    FrameSizeRequest(std::weak_ptr<VideoPlayerController> controller, std::uint64_t id);
    std::weak_ptr<VideoPlayerController> controller_;
    std::uint64_t id_ = 0;
    ui::Subscription release_;  // withdraws the request
  };

  // A controller for a video at an http or https URL, on the runner of this thread.
  static std::shared_ptr<VideoPlayerController> network(std::string url);
  // A controller for a video file on this machine, on the runner of this thread.
  static std::shared_ptr<VideoPlayerController> file(std::string path);
  // A controller on an explicit runner. Frames are made at the video's size, or at the size its
  // views ask for, and never larger than `maxFrameSize` (in pixels): a small player need not
  // hold full-size frames. The value's size stays the video's own.
  static std::shared_ptr<VideoPlayerController> create(std::string source, VideoSourceKind kind,
                                                       ui::TaskRunner& runner,
                                                       TargetSize maxFrameSize = {});

  // Releases the video (dispose()).
  ~VideoPlayerController();
  VideoPlayerController(const VideoPlayerController&) = delete;
  VideoPlayerController& operator=(const VideoPlayerController&) = delete;

  const std::string& dataSource() const { return source_; }
  VideoSourceKind dataSourceKind() const { return kind_; }
  const VideoPlayerValue& value() const { return value_; }
  // The frame for the current position; null until the first one is decoded.
  const ui::ImagePtr& currentFrame() const { return frame_; }

  // Completes once the video is open, its length and size known and its first frame shown, or
  // fails with MediaError (and errorDescription set). Later calls return the same future. The
  // controller starts opening the video when it is made, so that a player that initialises it a
  // frame later finds it ready: when the decoder has already opened the video (or failed), the
  // value turns initialised with its first frame (or failed) before this returns, and the future
  // is complete. Until this is called the value stays uninitialised.
  ui::Future<void> initialize();
  // Starts or resumes playback; a video that has completed starts again from the beginning.
  void play();
  void pause();
  void setLooping(bool looping);
  // Moves to `position`, clamped to the video's length; ignored before initialisation.
  void seekTo(ui::Duration position);
  void setVolume(double volume);

  // Calls `listener` after every change of the value or of the current frame.
  [[nodiscard]] Subscription addListener(std::function<void()> listener);

  // Asks for frames fitted inside `size` pixels (see FrameSizeRequest).
  [[nodiscard]] FrameSizeRequest requestFrameSize(TargetSize size);
  // How frames are made now: for the live requests, within maxFrameSize.
  FrameSizing frameSizing() const;

  // True while the decoder thread has nothing to do: frames are queued ahead of playback up to
  // its limit, or the clip has ended. Lets a test on a fake clock step playback
  // deterministically by letting the decoder catch up first.
  bool isDecoderIdle() const { return !decoder_ || decoder_->isIdle(); }

  // Stops decoding and joins the decoder thread. The controller stays readable, does nothing
  // more, and tells no listener again; a pending initialisation never completes.
  void dispose();
  bool isDisposed() const { return disposed_; }

 private:
  VideoPlayerController(std::string source, VideoSourceKind kind, ui::TaskRunner& runner,
                        TargetSize maxFrameSize);

  void startDecoder();
  void onOpened(const VideoInfo& info);
  void onFailed(const std::string& message);
  // Shows the frame due now, handles the end of the clip, and schedules the next tick, updating
  // the value to `next` with what that changes.
  void present(VideoPlayerValue next);
  void present() { present(value_); }
  // Restarts decoding at `position`; playback waits (buffering) until the frames are there.
  void restartAt(ui::Duration position, VideoPlayerValue& next);
  ui::Duration timelineAt(ui::TimePoint now) const;
  void freezeClock();
  void cancelTick();
  void update(const VideoPlayerValue& next, bool frameChanged);
  void notifyListeners();
  void setFrameSizeRequest(std::uint64_t id, std::optional<TargetSize> size);

  ui::TaskRunner& runner_;
  const std::string source_;
  const VideoSourceKind kind_;
  const TargetSize maxFrameSize_;
  VideoPlayerValue value_;
  ui::ImagePtr frame_;
  std::unique_ptr<VideoDecoder> decoder_;
  std::optional<ui::Promise<void>> initialization_;
  // What the decoder reported before initialize() was called.
  struct Opening {
    std::optional<VideoInfo> opened;
    std::optional<std::string> failure;
  } opening_;
  ui::Future<void> initialized_;
  bool disposed_ = false;

  // The playback clock, on the runner's clock: the timeline reads `anchor_` at `anchorTime_`
  // and runs on from there while `clockRunning_`.
  ui::Duration anchor_{0};
  ui::TimePoint anchorTime_{0};
  bool clockRunning_ = false;
  ui::Duration loopOffset_{0};  // timeline time where the frame shown's pass started
  std::uint64_t serial_ = 0;    // the decoder's current seek
  std::optional<ui::TaskRunner::TimerId> tick_;

  std::shared_ptr<Subscription::Registry> listeners_;
  std::map<std::uint64_t, TargetSize> frameSizeRequests_;
  std::uint64_t nextFrameSizeRequest_ = 1;
};

}  // namespace platform
