#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {
class TaskRunner;
}

// Video timings the benchmarks share: our controller on a local file, and bare FFmpeg on the same
// file as the baseline it is compared with.
namespace bench {

// The decoder's codec threads for `clip`, so the bare loops decode with the same parallelism.
int codecThreads(const AVCodecParameters& clip);

// Process CPU seconds so far (every thread).
double processCpuSeconds();

// The FFmpeg objects of one bare decode loop.
struct BareDecoder {
  explicit BareDecoder(const std::string& path);
  ~BareDecoder();
  BareDecoder(const BareDecoder&) = delete;
  BareDecoder& operator=(const BareDecoder&) = delete;

  // Decodes up to `limit` frames, calling `onFrame` for each; returns how many.
  int decode(int limit, const std::function<void(AVFrame*)>& onFrame);
  // The video stream's average frame rate (0 when unknown).
  double framesPerSecond() const;

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool ok = false;
};

// Opens the clip and decodes up to `limit` frames on a thread of its own, as the controller's
// decoder does (and so under the same allocator conditions: memory that a thread allocates comes
// from an arena of its own); returns how many frames came out, 0 when it did not open.
int decodeOnItsOwnThread(const std::string& path, int limit,
                         const std::function<void(AVFrame*)>& onFrame);

// Seconds from starting a bare open, probe and decode on a thread of its own to its first
// picture; negative when the file does not decode.
double bareFirstFrameSeconds(const std::string& path);

// Seconds from making a controller on the local file to its first frame being shown on the
// thread of `runner`; negative (with `error` set) when the controller fails. Closing the video
// afterwards is not counted.
double controllerFirstFrameSeconds(const std::string& path, ui::TaskRunner& runner,
                                   std::string& error);

// Converts decoded pictures to BGRA at their own size (as the decoder does for a picture no larger
// than its view), or at the size given.
class BgraConverter {
 public:
  explicit BgraConverter(int width = 0, int height = 0) : width_(width), height_(height) {}
  ~BgraConverter();
  BgraConverter(const BgraConverter&) = delete;
  BgraConverter& operator=(const BgraConverter&) = delete;
  void convert(AVFrame* frame);

 private:
  int width_, height_;
  SwsContext* scaler_ = nullptr;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace bench
