/*
 * Times video decoding for benchmarks, setting bare FFmpeg against the player controller.
 * BareDecoder opens a file, picks its best video stream and runs a send/receive loop that hands
 * each frame to a callback. decodeOnItsOwnThread runs that loop on a fresh thread and joins it,
 * and bareFirstFrameSeconds times it to the first frame. controllerFirstFrameSeconds instead pumps
 * the given runner until the controller shows a frame or reports an error. BgraConverter turns
 * decoded frames into BGRA pixels through a cached scaler.
 */
#include "bench/video_timing.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/media/video_decoder.h"
#include "platform/media/video_player_controller.h"
#include "ui/async/task_runner.h"

namespace bench {

int codecThreads(const AVCodecParameters& clip) {
  return platform::VideoDecoder::codecThreadsFor(clip.width, clip.height);
}

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  // For example, 2 s and 500000000 ns give 2.5 seconds.
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

BareDecoder::BareDecoder(const std::string& path) {
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    // Each early return leaves ok false, and the destructor frees whatever was allocated so far.
    return;
  }
  const AVCodec* decoder = nullptr;
  stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return;
  codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
  codec->thread_count = codecThreads(*format->streams[stream]->codecpar);
  if (avcodec_open2(codec, decoder, nullptr) < 0) return;
  packet = av_packet_alloc();
  frame = av_frame_alloc();
  ok = true;
}

BareDecoder::~BareDecoder() {
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

// Each outer pass reads one packet and sends it only if it belongs to the chosen stream, then
// takes every frame the codec has ready. At end of file a null packet puts the codec into
// draining. The inner loop also checks limit, so with a limit of 1 it stops after the first frame
// even if more are queued.
int BareDecoder::decode(int limit, const std::function<void(AVFrame*)>& onFrame) {
  int frames = 0;
  bool draining = false;
  while (frames < limit) {
    if (!draining) {
      if (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
      } else {
        draining = true;
        avcodec_send_packet(codec, nullptr);
      }
    }
    int result = 0;
    while (frames < limit && (result = avcodec_receive_frame(codec, frame)) == 0) {
      onFrame(frame);
      av_frame_unref(frame);
      ++frames;
    }
    // Before draining, a nonzero result only means the codec wants more input, so the loop must go
    // on reading; after draining it means no frames remain.
    if (draining && result != 0) break;
  }
  return frames;
}

double BareDecoder::framesPerSecond() const {
  if (!ok) return 0;
  const AVRational rate = format->streams[stream]->avg_frame_rate;
  // A 0/0 rate means unknown and is not divided; 30000/1001 gives about 29.97.
  return rate.den == 0 ? 0 : av_q2d(rate);
}

int decodeOnItsOwnThread(const std::string& path, int limit,
                         const std::function<void(AVFrame*)>& onFrame) {
  int frames = 0;
  // The lambda captures by reference, and join() returns before this function does, so frames,
  // path and onFrame stay valid. BareDecoder is built inside the thread, so its allocations happen
  // there.
  std::thread([&] {
    BareDecoder bare(path);
    if (bare.ok) frames = bare.decode(limit, onFrame);
  }).join();
  return frames;
}

double bareFirstFrameSeconds(const std::string& path) {
  // Start is taken before the thread exists, so the time includes starting the thread, opening,
  // probing and decoding the first frame.
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point firstFrame;
  if (decodeOnItsOwnThread(path, 1,
                           [&](AVFrame*) { firstFrame = std::chrono::steady_clock::now(); }) != 1) {
    return -1;
  }
  return std::chrono::duration<double>(firstFrame - start).count();
}

double controllerFirstFrameSeconds(const std::string& path, ui::TaskRunner& runner,
                                   std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  auto video =
      platform::VideoPlayerController::create(path, platform::VideoSourceKind::file, runner);
  (void)video->initialize();
  // Pending tasks run first. The loop blocks for more work only if there is still no frame and no
  // error, so it never waits after the ending state has been reached.
  while (!video->currentFrame() && !video->value().hasError()) {
    runner.runUntilIdle();
    if (!video->currentFrame() && !video->value().hasError()) runner.waitForWork(std::nullopt);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (video->value().hasError()) {
    error = *video->value().errorDescription;
    return -1;
  }
  video.reset();  // joins the decoder thread
  // Runs tasks queued during teardown so they do not spill into the next measurement.
  runner.runUntilIdle();
  return seconds;
}

BgraConverter::~BgraConverter() { sws_freeContext(scaler_); }

void BgraConverter::convert(AVFrame* frame) {
  // A width or height of 0 means the frame's own size.
  const int width = width_ > 0 ? width_ : frame->width;
  const int height = height_ > 0 ? height_ : frame->height;
  // The cached call keeps the old scaler when the sizes and formats match, and replaces it
  // otherwise.
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height,
                                 static_cast<AVPixelFormat>(frame->format), width, height,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // BGRA takes 4 bytes per pixel, so 1920x1080 gives a stride of 7680 and 8294400 bytes.
  const int stride = width * 4;
  pixels_.resize(static_cast<std::size_t>(stride) * height);
  std::uint8_t* planes[4] = {pixels_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
  // Keeps the compiler from discarding the conversion as unused.
  benchmark::DoNotOptimize(pixels_.data());
}

}  // namespace bench
