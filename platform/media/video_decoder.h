#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/duration_range.h"
#include "platform/media/image_codec.h"
#include "ui/foundation/duration.h"
#include "ui/painting/image.h"

namespace platform {

// Where a video comes from, which decides the FFmpeg protocols it may use.
enum class VideoSourceKind { network, file };

// What the demuxer learnt when it opened a video.
struct VideoInfo {
  ui::Duration duration{0};
  int width = 0;  // display size: the coded size corrected by the sample aspect ratio
  int height = 0;
};

// How big frames are made: scaled to fit inside `views` (the largest size the views draw them
// at, in pixels; a side of 0 leaves that side free), larger than the video too, but then to no more
// than VideoDecoder::kMaxScaledUpPixels; and never larger than `cap`.
struct FrameSizing {
  TargetSize cap;
  TargetSize views;
  bool operator==(const FrameSizing&) const = default;
};

// One decoded frame on the playback timeline. Looping does not restart the timeline: each pass
// adds the clip's length to `loopOffset`, so `at` only grows until the next seek.
struct VideoFrame {
  ui::ImagePtr image;  // null for the end marker
  ui::Duration pts{0};
  ui::Duration loopOffset{0};
  ui::Duration at{0};        // loopOffset + pts
  std::uint64_t serial = 0;  // the seek this frame belongs to
  bool end = false;          // the clip ended here and is not looping
};

// Opens, demuxes and decodes one video on its own thread, converting frames with swscale to
// premultiplied ARGB32 images, and keeps a few of them queued ahead of playback. The playing
// side takes the frames that are due at its own time; the decoder refills the queue behind it.
// Everything but the events is thread-safe; events arrive on the decoder thread.
class VideoDecoder {
 public:
  struct Events {
    // The video is open and its first frame (or, for a clip without one, its end) is queued, so
    // the player can show a picture as soon as it learns the video's size.
    std::function<void(const VideoInfo&)> opened;
    std::function<void(const std::string& message)> failed;  // open or a later read error
    // Frames were queued since the player last took some, or the decoder went idle.
    std::function<void()> framesAvailable;
  };

  // Frames queued ahead of playback.
  static constexpr std::size_t kQueueDepth = 4;
  // The largest frame side accepted.
  static constexpr int kMaxSide = 8192;

  // A frame scaled up for its views holds at most this many pixels; a view larger still scales
  // the frame itself when it draws it.
  static constexpr std::int64_t kMaxScaledUpPixels = 1280 * 720;

  // Frames come out at the video's display size, or as `sizing` says.
  VideoDecoder(std::string source, VideoSourceKind kind, Events events, FrameSizing sizing = {});
  // Stops the thread, interrupting a blocking read, and joins it.
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Drops the queue and restarts decoding at `target`; later frames carry `serial`.
  void seek(ui::Duration target, std::uint64_t serial);
  // Whether the decoder goes on from the start when it reaches the end of the clip.
  void setLooping(bool looping);
  // Frames converted from now on follow `sizing` instead: a player gives the pixels its views
  // draw frames in, so that a frame is scaled once, here, to the size it is shown.
  void setFrameSizing(FrameSizing sizing);
  // The size of a frame of a `width` x `height` video made under `sizing`.
  static TargetSize frameSizeFor(int width, int height, const FrameSizing& sizing);

  // Codec threads for a picture of `width` x `height`: one for a small picture, which decodes
  // faster than threads could hand its frames over (and shows its first frame sooner); more,
  // up to four and the machine's cores, as pictures grow.
  static int codecThreadsFor(int width, int height);

  struct Due {
    std::optional<VideoFrame> latest;    // the last frame due at or before the time asked
    bool end = false;                    // the end marker was due
    std::optional<ui::Duration> nextAt;  // when the next queued frame is due
    bool ended = false;                  // nothing more will come for this serial
    // What has been read of the video, when that changed since the last call: a local file
    // whole once open, a stream as far as its bytes have arrived, in ranges merged and ordered.
    std::optional<std::vector<DurationRange>> buffered;
  };
  // Takes the frames of `serial` due at or before `at`, keeping only the latest (and stopping
  // at the end marker); frames of other serials are dropped. With `orFirst`, the first queued
  // frame is taken even when it is not due yet (a player with no picture shows one at once).
  Due takeDue(ui::Duration at, std::uint64_t serial, bool orFirst = false);

  // True while the decoder has nothing to do: its queue is full, the clip has ended, it failed,
  // or it is stopping.
  bool isIdle() const;

 private:
  struct Demuxer;
  void run();
  bool waitForRoom(Demuxer& demuxer);
  void push(VideoFrame frame);
  void publishBuffered(std::vector<DurationRange> ranges);
  static int interruptRequested(void* decoder);

  const std::string source_;
  const VideoSourceKind kind_;
  Events events_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<VideoFrame> queue_;            // guarded by mutex_
  bool stop_ = false;                       // guarded by mutex_
  std::atomic<bool> interrupt_{false};      // stop_, readable inside FFmpeg's blocking I/O
  bool looping_ = false;                    // guarded by mutex_
  FrameSizing sizing_;                      // guarded by mutex_
  std::optional<ui::Duration> seekTarget_;  // guarded by mutex_: a seek not yet started
  std::uint64_t seekSerial_ = 0;            // guarded by mutex_
  std::uint64_t serial_ = 0;                // guarded by mutex_: the serial being decoded
  bool ended_ = false;                      // guarded by mutex_: end of serial_ reached
  bool finished_ = false;                   // guarded by mutex_: the thread has returned
  bool wakePosted_ = false;                 // guarded by mutex_
  std::vector<DurationRange> buffered_;     // guarded by mutex_
  bool bufferedChanged_ = false;            // guarded by mutex_
  std::thread thread_;
};

}  // namespace platform
