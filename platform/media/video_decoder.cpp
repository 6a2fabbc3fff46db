#include "platform/media/video_decoder.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/media/ffmpeg_api.h"
#include "platform/media/image_codec.h"

namespace platform {
namespace {

constexpr AVRational kMicroseconds{1, 1000000};
constexpr AVPixelFormat kOutputFormat =
    std::endian::native == std::endian::little ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
// Damaged pictures in a row after which a video counts as undecodable.
constexpr int kMaxDecodeErrors = 25;
// A network read that makes no progress for this long fails instead of hanging.
constexpr const char* kNetworkTimeoutMicroseconds = "15000000";

std::string errorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg().av_strerror(code, buffer, sizeof buffer);
  return buffer;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Times beyond this (about eleven days) come only from damaged data; they are capped so the
// playback arithmetic cannot overflow.
constexpr std::int64_t kMaxMicroseconds = 1'000'000'000'000;

// `timestamp - start` in `timeBase` units as microseconds from the start, capped to
// [0, kMaxMicroseconds]; nullopt when the numbers make no sense.
std::optional<ui::Duration> streamTime(std::int64_t timestamp, std::int64_t start,
                                       AVRational timeBase) {
  std::int64_t offset = 0;
  if (__builtin_sub_overflow(timestamp, start, &offset)) return std::nullopt;
  const std::int64_t us = ffmpeg().av_rescale_q(offset, timeBase, kMicroseconds);
  if (us == AV_NOPTS_VALUE) return std::nullopt;  // the rescaling overflowed
  return ui::Duration(std::clamp<std::int64_t>(us, 0, kMaxMicroseconds));
}

// `ranges` (ordered, apart) with `more` added, ranges that overlap or touch merged.
std::vector<DurationRange> withRange(std::vector<DurationRange> ranges, DurationRange more) {
  if (more.end <= more.start) return ranges;
  std::vector<DurationRange> out;
  for (const DurationRange& range : ranges) {
    if (range.end < more.start || range.start > more.end) {
      out.push_back(range);
    } else {
      more = {std::min(more.start, range.start), std::max(more.end, range.end)};
    }
  }
  out.insert(std::upper_bound(
                 out.begin(), out.end(), more,
                 [](const DurationRange& a, const DurationRange& b) { return a.start < b.start; }),
             more);
  return out;
}

// A failure that ends the decoder thread; its message goes to the `failed` event.
struct DecodeFailure {
  std::string message;
};

}  // namespace

// The FFmpeg objects of one open video; only the decoder thread touches them.
struct VideoDecoder::Demuxer {
  ~Demuxer() {
    ffmpeg().av_frame_free(&pending);
    ffmpeg().av_frame_free(&frame);
    ffmpeg().av_packet_free(&packet);
    ffmpeg().sws_freeContext(scaler);
    ffmpeg().avcodec_free_context(&codec);
    ffmpeg().avformat_close_input(&format);
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* pending = nullptr;  // while seeking: the last frame before the target
  ui::Duration pendingPts{0};
  int stream = -1;
  AVRational timeBase{1, 1};
  std::int64_t startPts = 0;
  VideoInfo info;
  bool sampleAspectKnown = false;  // the container said how wide a pixel is
  FrameSizing sizing;              // taken from the decoder at each wake-up

  // Decoding state of the current pass.
  std::uint64_t serial = 0;
  bool draining = false;
  std::optional<ui::Duration> skipUntil;  // frames before a seek target are not shown
  ui::Duration loopOffset{0};
  ui::Duration lastPts{-1};
  ui::Duration step{0};  // the last gap between frames
  int decodeErrors = 0;  // in a row

  // What has been read of a stream: the stretches read before the last seek or loop, and the
  // one being read now, which starts at the seek's target and grows as packets are demuxed and
  // as the index shows further samples whose bytes have all arrived.
  std::vector<DurationRange> readBefore;
  DurationRange reading;
  int indexCursor = 0;  // the first index entry not known to have arrived

  void open(const std::string& source, VideoSourceKind kind, void* interruptOpaque,
            int (*interrupt)(void*));
  void learnSampleAspect(const AVFrame* first);
  ui::ImagePtr convert(AVFrame* source);
  bool seekStream(ui::Duration target);
  ui::Duration clipLength() const;
  void startReading(ui::Duration at);
  void noteRead(std::optional<ui::Duration> packetEnd, bool inputEnded);
  std::vector<DurationRange> buffered() const { return withRange(readBefore, reading); }
};

namespace {

// A stream whose container header already names its codec and picture size (MP4 and the like):
// it needs no probing, which would read and decode its first frames once more.
bool describedByHeader(const AVStream* stream, const AVCodec* decoder) {
  return decoder && stream->codecpar->codec_id != AV_CODEC_ID_NONE && stream->codecpar->width > 0 &&
         stream->codecpar->height > 0;
}

}  // namespace

void VideoDecoder::Demuxer::open(const std::string& source, VideoSourceKind kind,
                                 void* interruptOpaque, int (*interrupt)(void*)) {
  // 1. Only plain web URLs go to the network; everything FFmpeg opens for them (redirects,
  //    playlists, segments) stays within the network protocols, and a cached file within
  //    `file`.
  std::string url = source;
  if (kind == VideoSourceKind::network) {
    if (!startsWithNoCase(source, "http://") && !startsWithNoCase(source, "https://")) {
      throw DecodeFailure{"Unsupported video URL (only http and https are allowed): " + source};
    }
  } else {
    url = "file:" + source;  // a path is never read as another protocol's URL
  }
  format = ffmpeg().avformat_alloc_context();
  if (!format) throw DecodeFailure{"Out of memory opening video"};
  format->interrupt_callback.callback = interrupt;
  format->interrupt_callback.opaque = interruptOpaque;
  AVDictionary* options = nullptr;
  ffmpeg().av_dict_set(&options, "protocol_whitelist",
                       kind == VideoSourceKind::network ? "http,https,tls,tcp" : "file", 0);
  if (kind == VideoSourceKind::network)
    ffmpeg().av_dict_set(&options, "rw_timeout", kNetworkTimeoutMicroseconds, 0);
  int result = ffmpeg().avformat_open_input(&format, url.c_str(), nullptr, &options);
  ffmpeg().av_dict_free(&options);
  if (result < 0) throw DecodeFailure{"Video could not be opened (" + errorText(result) + ")"};

  // 2. Find the video stream and its decoder, probing the stream only when the header does not
  //    describe it; every other stream is skipped while demuxing.
  const AVCodec* decoder = nullptr;
  stream = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream < 0 || !describedByHeader(format->streams[stream], decoder)) {
    result = ffmpeg().avformat_find_stream_info(format, nullptr);
    if (result < 0) throw DecodeFailure{"Video could not be read (" + errorText(result) + ")"};
    decoder = nullptr;
    stream = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  }
  if (stream < 0 || !decoder) throw DecodeFailure{"Video has no playable video stream"};
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    format->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  AVStream* video = format->streams[stream];
  codec = ffmpeg().avcodec_alloc_context3(decoder);
  if (!codec || ffmpeg().avcodec_parameters_to_context(codec, video->codecpar) < 0) {
    throw DecodeFailure{"Video codec could not be set up"};
  }
  codec->thread_count = codecThreadsFor(video->codecpar->width, video->codecpar->height);
  result = ffmpeg().avcodec_open2(codec, decoder, nullptr);
  if (result < 0)
    throw DecodeFailure{"Video codec could not be opened (" + errorText(result) + ")"};

  // 3. Size (corrected for non-square pixels, once known) and length.
  const int width = video->codecpar->width;
  const int height = video->codecpar->height;
  if (width <= 0 || height <= 0) throw DecodeFailure{"Video has no picture size"};
  if (width > kMaxSide || height > kMaxSide) {
    throw DecodeFailure{"Video too large (" + std::to_string(width) + "x" + std::to_string(height) +
                        ")"};
  }
  info.width = width;
  info.height = height;
  learnSampleAspect(nullptr);
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    info.duration = streamTime(format->duration, 0, AV_TIME_BASE_Q).value_or(ui::Duration(0));
  } else if (video->duration != AV_NOPTS_VALUE && video->duration > 0) {
    info.duration = streamTime(video->duration, 0, video->time_base).value_or(ui::Duration(0));
  }
  timeBase = video->time_base;
  startPts = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;

  packet = ffmpeg().av_packet_alloc();
  frame = ffmpeg().av_frame_alloc();
  pending = ffmpeg().av_frame_alloc();
  if (!packet || !frame || !pending) throw DecodeFailure{"Out of memory opening video"};
}

// Widens the display size for non-square pixels, from the container or, when it does not say
// (an unprobed stream keeps it in the codec's headers), from the first decoded frame.
void VideoDecoder::Demuxer::learnSampleAspect(const AVFrame* first) {
  if (sampleAspectKnown) return;
  AVStream* video = format->streams[stream];
  const AVRational aspect =
      ffmpeg().av_guess_sample_aspect_ratio(format, video, const_cast<AVFrame*>(first));
  if (aspect.num <= 0 || aspect.den <= 0) return;
  sampleAspectKnown = true;
  if (aspect.num == aspect.den) return;
  info.width = std::clamp(static_cast<int>(std::lround(video->codecpar->width * av_q2d(aspect))), 1,
                          kMaxSide);
}

ui::ImagePtr VideoDecoder::Demuxer::convert(AVFrame* source) {
  if (source->width <= 0 || source->height <= 0 || source->width > kMaxSide ||
      source->height > kMaxSide) {
    return nullptr;
  }
  const TargetSize frameSize = frameSizeFor(info.width, info.height, sizing);
  const auto sourceFormat = static_cast<AVPixelFormat>(source->format);
  scaler = ffmpeg().sws_getCachedContext(scaler, source->width, source->height, sourceFormat,
                                         frameSize.width, frameSize.height, kOutputFormat,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return nullptr;
  // Rows aligned for swscale's vector code; Cairo takes any stride that is a multiple of 4.
  const int stride = FFALIGN(frameSize.width * 4, 64);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * frameSize.height);
  std::uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  if (ffmpeg().sws_scale(scaler, source->data, source->linesize, 0, source->height, planes,
                         strides) <= 0) {
    return nullptr;
  }
  const AVPixFmtDescriptor* descriptor = ffmpeg().av_pix_fmt_desc_get(sourceFormat);
  const bool alpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
  if (alpha) premultiplyArgb(pixels);
  // A frame made at another size than the video stands for its whole picture; made for its
  // views, it is drawn on whole pixels when it lands within a pixel of its size.
  const ui::ImageTraits traits{.snapsToPixels = sizing.views.width > 0 || sizing.views.height > 0,
                               .opaque = !alpha};
  return ui::Image::fromPixels(frameSize.width, frameSize.height, stride, std::move(pixels),
                               info.width, info.height, traits);
}

bool VideoDecoder::Demuxer::seekStream(ui::Duration target) {
  std::int64_t timestamp = 0;
  if (__builtin_add_overflow(ffmpeg().av_rescale_q(target.count(), kMicroseconds, timeBase),
                             startPts, &timestamp)) {
    return false;
  }
  if (ffmpeg().av_seek_frame(format, stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
      ffmpeg().avformat_seek_file(format, stream, INT64_MIN, timestamp, timestamp, 0) < 0) {
    return false;
  }
  ffmpeg().avcodec_flush_buffers(codec);
  draining = false;
  lastPts = ui::Duration(-1);
  startReading(target);
  return true;
}

ui::Duration VideoDecoder::Demuxer::clipLength() const {
  return std::max(info.duration, lastPts >= ui::Duration(0) ? lastPts + step : lastPts);
}

void VideoDecoder::Demuxer::startReading(ui::Duration at) {
  readBefore = withRange(std::move(readBefore), reading);
  reading = {at, at};
  // The index entry of the key frame reading starts again from.
  std::int64_t timestamp = 0;
  if (__builtin_add_overflow(ffmpeg().av_rescale_q(at.count(), kMicroseconds, timeBase), startPts,
                             &timestamp)) {
    timestamp = startPts;
  }
  indexCursor = std::max(0, ffmpeg().av_index_search_timestamp(format->streams[stream], timestamp,
                                                               AVSEEK_FLAG_BACKWARD));
}

void VideoDecoder::Demuxer::noteRead(std::optional<ui::Duration> packetEnd, bool inputEnded) {
  ui::Duration end = reading.end;
  if (packetEnd) end = std::max(end, *packetEnd);
  AVStream* video = format->streams[stream];
  const int entries = ffmpeg().avformat_index_get_entries_count(video);
  if (format->pb && entries > 0) {
    // Bytes up to the input's position have arrived; so have the samples that end before it.
    const std::int64_t arrived = format->pb->pos;
    const int before = indexCursor;
    while (indexCursor < entries) {
      const AVIndexEntry* entry = ffmpeg().avformat_index_get_entry(video, indexCursor);
      // (Damaged positions count as not arrived rather than overflow.)
      if (!entry || entry->pos < 0 || entry->pos > arrived || entry->size > arrived - entry->pos) {
        break;
      }
      ++indexCursor;
    }
    if (indexCursor == entries) {
      end = std::max(end, clipLength());
    } else if (indexCursor > before) {
      const AVIndexEntry* next = ffmpeg().avformat_index_get_entry(video, indexCursor);
      end = std::max(end, streamTime(next->timestamp, startPts, timeBase).value_or(end));
    }
  }
  if (inputEnded) end = std::max(end, clipLength());
  reading.end = std::max(reading.end, end);
}

VideoDecoder::VideoDecoder(std::string source, VideoSourceKind kind, Events events,
                           FrameSizing sizing)
    : source_(std::move(source)), kind_(kind), events_(std::move(events)), sizing_(sizing) {
  thread_ = std::thread([this] { run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    interrupt_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

int VideoDecoder::interruptRequested(void* decoder) {
  return static_cast<VideoDecoder*>(decoder)->interrupt_.load() ? 1 : 0;
}

void VideoDecoder::seek(ui::Duration target, std::uint64_t serial) {
  {
    std::lock_guard lock(mutex_);
    seekTarget_ = target;
    seekSerial_ = serial;
    queue_.clear();
  }
  wake_.notify_all();
}

void VideoDecoder::setLooping(bool looping) {
  {
    std::lock_guard lock(mutex_);
    looping_ = looping;
  }
  wake_.notify_all();
}

void VideoDecoder::setFrameSizing(FrameSizing sizing) {
  std::lock_guard lock(mutex_);
  sizing_ = sizing;
}

TargetSize VideoDecoder::frameSizeFor(int width, int height, const FrameSizing& sizing) {
  if (width <= 0 || height <= 0) return {width, height};
  double scale = std::numeric_limits<double>::infinity();
  if (sizing.views.width > 0) scale = std::min(scale, sizing.views.width / double(width));
  if (sizing.views.height > 0) scale = std::min(scale, sizing.views.height / double(height));
  if (!std::isfinite(scale)) scale = 1;
  const double pixels = double(width) * double(height);
  if (scale > 1) scale = std::max(1.0, std::min(scale, std::sqrt(kMaxScaledUpPixels / pixels)));
  if (scale == 1) return fitInside(width, height, sizing.cap);
  // A scaled frame has an even width: swscale converts 4:2:0 pictures to odd widths several
  // times slower.
  const TargetSize scaled{
      std::clamp(2 * static_cast<int>(std::lround(width * scale / 2)), 1, kMaxSide - 1),
      std::clamp(static_cast<int>(std::lround(height * scale)), 1, kMaxSide)};
  return fitInside(scaled.width, scaled.height, sizing.cap);
}

int VideoDecoder::codecThreadsFor(int width, int height) {
  const std::int64_t pixels = std::int64_t{width} * height;
  const int wanted = pixels <= 640 * 360 ? 1 : pixels <= 1280 * 720 ? 2 : 4;
  return std::clamp(wanted, 1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

VideoDecoder::Due VideoDecoder::takeDue(ui::Duration at, std::uint64_t serial, bool orFirst) {
  Due due;
  std::size_t taken = 0;
  {
    std::lock_guard lock(mutex_);
    wakePosted_ = false;
    const std::size_t queued = queue_.size();
    while (!queue_.empty()) {
      VideoFrame& frame = queue_.front();
      if (frame.serial != serial) {
        queue_.pop_front();
        continue;
      }
      if (frame.at > at && !(orFirst && !due.latest && !frame.end)) {
        due.nextAt = frame.at;
        break;
      }
      if (frame.end) {
        due.end = true;
        queue_.pop_front();
        break;
      }
      due.latest = std::move(frame);
      queue_.pop_front();
    }
    due.ended = ended_ && serial_ == serial && !seekTarget_;
    if (bufferedChanged_) {
      due.buffered = buffered_;
      bufferedChanged_ = false;
    }
    taken = queued - queue_.size();
  }
  // Only a frame taken makes room for the decoder; a look that takes nothing leaves it asleep.
  if (taken > 0) wake_.notify_all();
  return due;
}

bool VideoDecoder::isIdle() const {
  std::lock_guard lock(mutex_);
  return stop_ || finished_ || (!seekTarget_ && (ended_ || queue_.size() >= kQueueDepth));
}

void VideoDecoder::publishBuffered(std::vector<DurationRange> ranges) {
  std::lock_guard lock(mutex_);
  if (ranges == buffered_) return;
  buffered_ = std::move(ranges);
  bufferedChanged_ = true;
}

void VideoDecoder::push(VideoFrame frame) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (stop_ || seekTarget_ || frame.serial != serial_) return;  // already stale
    if (frame.end) ended_ = true;
    queue_.push_back(std::move(frame));
    // Wake the player for the first frame since it last looked, and whenever the decoder is
    // about to rest (queue full or clip ended), so that a waiter sees it go idle.
    wake = !wakePosted_ || ended_ || queue_.size() >= kQueueDepth;
    wakePosted_ = true;
  }
  if (wake && events_.framesAvailable) events_.framesAvailable();
}

bool VideoDecoder::waitForRoom(Demuxer& demuxer) {
  std::optional<ui::Duration> target;
  {
    std::unique_lock lock(mutex_);
    wake_.wait(lock,
               [&] { return stop_ || seekTarget_ || (!ended_ && queue_.size() < kQueueDepth); });
    if (stop_) return false;
    if (seekTarget_) {
      target = seekTarget_;
      seekTarget_.reset();
      serial_ = seekSerial_;
      ended_ = false;
    }
    demuxer.serial = serial_;
    demuxer.sizing = sizing_;
  }
  if (target) {
    demuxer.seekStream(*target);
    demuxer.loopOffset = ui::Duration(0);
    demuxer.skipUntil = target;
    ffmpeg().av_frame_unref(demuxer.pending);
  }
  return true;
}

void VideoDecoder::run() {
  struct Finished {
    VideoDecoder* decoder;
    ~Finished() {
      std::lock_guard lock(decoder->mutex_);
      decoder->finished_ = true;
    }
  } finished{this};
  // FFmpeg loads with the first video the process plays.
  std::string unavailable;
  if (loadFfmpeg(unavailable) == nullptr) {
    if (!interrupt_ && events_.failed) events_.failed(unavailable);
    return;
  }
  Demuxer d;
  try {
    d.open(source_, kind_, this, &VideoDecoder::interruptRequested);
  } catch (const DecodeFailure& failure) {
    if (!interrupt_ && events_.failed) events_.failed(failure.message);
    return;
  }
  // A local file is there whole; a stream is buffered as far as it has been read.
  const bool wholeFile = kind_ == VideoSourceKind::file && d.info.duration > ui::Duration(0);
  if (wholeFile) {
    publishBuffered({{ui::Duration(0), d.info.duration}});
  } else {
    d.startReading(ui::Duration(0));
  }
  auto noteRead = [&](std::optional<ui::Duration> packetEnd, bool inputEnded) {
    if (wholeFile) return;
    d.noteRead(packetEnd, inputEnded);
    publishBuffered(d.buffered());
  };

  // The player hears of the video together with its first frame (the opened event wakes it),
  // so that it never shows an initialised video without a picture.
  bool announced = false;
  {
    std::lock_guard lock(mutex_);
    wakePosted_ = true;
  }
  auto queue = [&](VideoFrame frame) {
    push(std::move(frame));
    if (!announced) {
      announced = true;
      if (events_.opened) events_.opened(d.info);
    }
  };

  auto deliver = [&](AVFrame* frame, ui::Duration pts) {
    d.learnSampleAspect(frame);
    if (auto image = d.convert(frame)) {
      queue({.image = std::move(image),
             .pts = pts,
             .loopOffset = d.loopOffset,
             .at = d.loopOffset + pts,
             .serial = d.serial});
    }
  };

  // Called once the decoder has given out every frame of the clip.
  auto finishPass = [&] {
    if (d.skipUntil && d.pending->buf[0]) deliver(d.pending, d.pendingPts);  // seek past the end
    d.skipUntil.reset();
    ffmpeg().av_frame_unref(d.pending);
    const ui::Duration clipLength = d.clipLength();
    bool looping;
    {
      std::lock_guard lock(mutex_);
      looping = looping_;
    }
    const bool hadFrames = d.lastPts >= ui::Duration(0);
    if (looping && hadFrames && clipLength > ui::Duration(0) && d.seekStream(ui::Duration(0))) {
      d.loopOffset += clipLength;
      return;
    }
    queue({.image = nullptr,
           .pts = clipLength,
           .loopOffset = d.loopOffset,
           .at = d.loopOffset + clipLength,
           .serial = d.serial,
           .end = true});
  };

  auto fail = [&](const std::string& message) {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    if (!interrupt_ && events_.failed) events_.failed(message);
  };

  while (waitForRoom(d)) {
    // 1. Feed the decoder one packet, or the flush at the end of the file.
    if (!d.draining) {
      int result = ffmpeg().av_read_frame(d.format, d.packet);
      if (result >= 0) {
        std::optional<ui::Duration> packetEnd;
        if (d.packet->stream_index == d.stream) {
          const std::int64_t start =
              d.packet->pts != AV_NOPTS_VALUE ? d.packet->pts : d.packet->dts;
          if (start != AV_NOPTS_VALUE && d.packet->duration > 0) {
            packetEnd = streamTime(start + d.packet->duration, d.startPts, d.timeBase);
          }
          // A damaged packet is skipped; the decoder recovers at the next key frame.
          ffmpeg().avcodec_send_packet(d.codec, d.packet);
        }
        ffmpeg().av_packet_unref(d.packet);
        noteRead(packetEnd, false);
      } else if (result == AVERROR(EAGAIN)) {
        continue;
      } else if (result == AVERROR_EOF || (d.format->pb && ffmpeg().avio_feof(d.format->pb))) {
        d.draining = true;
        ffmpeg().avcodec_send_packet(d.codec, nullptr);
        noteRead(std::nullopt, true);
      } else {
        if (interrupt_) return;
        fail("Video could not be read (" + errorText(result) + ")");
        return;
      }
    }

    // 2. Take every frame the decoder has ready.
    for (;;) {
      int result = ffmpeg().avcodec_receive_frame(d.codec, d.frame);
      if (result == AVERROR(EAGAIN)) {
        if (d.draining) finishPass();  // a flushed decoder owes nothing more
        break;
      }
      if (result == AVERROR_EOF) {
        finishPass();
        break;
      }
      if (result < 0) {
        // A damaged picture is skipped like a damaged packet; only a stream that keeps
        // failing ends playback.
        if (result == AVERROR_INVALIDDATA && ++d.decodeErrors < kMaxDecodeErrors) continue;
        fail("Video could not be decoded (" + errorText(result) + ")");
        return;
      }
      d.decodeErrors = 0;
      const std::int64_t timestamp = d.frame->best_effort_timestamp;
      std::optional<ui::Duration> time;
      if (timestamp != AV_NOPTS_VALUE) time = streamTime(timestamp, d.startPts, d.timeBase);
      // Without a usable timestamp, a frame follows the last one at the usual spacing.
      const ui::Duration pts = time                           ? *time
                               : d.lastPts >= ui::Duration(0) ? d.lastPts + d.step
                                                              : ui::Duration(0);
      if (d.lastPts >= ui::Duration(0) && pts > d.lastPts) d.step = pts - d.lastPts;
      d.lastPts = std::max(d.lastPts, pts);

      if (d.skipUntil) {
        if (pts < *d.skipUntil) {
          // Keep the latest frame before the target: it is the one showing at the target.
          ffmpeg().av_frame_unref(d.pending);
          ffmpeg().av_frame_ref(d.pending, d.frame);
          d.pendingPts = pts;
          ffmpeg().av_frame_unref(d.frame);
          continue;
        }
        if (pts > *d.skipUntil && d.pending->buf[0]) deliver(d.pending, d.pendingPts);
        ffmpeg().av_frame_unref(d.pending);
        d.skipUntil.reset();
      }
      deliver(d.frame, pts);
      ffmpeg().av_frame_unref(d.frame);
    }
  }
}

}  // namespace platform
