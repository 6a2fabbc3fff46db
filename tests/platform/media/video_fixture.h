#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/painting/image.h"

namespace platform::testing {

// The luma level of frame `index` in makeVideo's clips: each frame is one flat grey, lighter by
// 20 steps per frame, so a decoded pixel tells which frame it came from.
inline int frameLuma(int index) { return 16 + 20 * index; }

// The frame index a decoded grey level (0..255, full range) came from.
inline int frameIndexOfGrey(int grey) {
  return static_cast<int>((grey * 219.0 / 255.0) / 20.0 + 0.5);
}

// The frame index that a frame of the committed H.264 clips (tests/fixtures/media) carries in
// its bottom band: eight stripes, white where a bit of the index is set, read at their centres.
// Works at any scale of the clip's 160x90 picture.
inline int bandFrameIndex(const ui::Image& image) {
  const int y = 82 * image.height() / 90;
  int index = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int x = (20 * bit + 10) * image.width() / 160;
    const std::uint8_t green = image.data()[y * image.stride() + x * 4 + 1];  // grey: any channel
    if (green > 128) index |= 1 << bit;
  }
  return index;
}

// `count` copies of `bytes`, each with a run of up to 48 random bytes written over it at a random
// place (headers, sample tables or pictures), the same for the same `seed`.
inline std::vector<std::string> damagedCopies(const std::string& bytes, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> copies;
  for (int round = 0; round < count; ++round) {
    std::string copy = bytes;
    const std::size_t start = random() % copy.size();
    const std::size_t end = std::min(copy.size(), start + 1 + random() % 48);
    for (std::size_t i = start; i < end; ++i) copy[i] = static_cast<char>(random());
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Writes an MPEG-4 Part 2 clip (or one of the `codec` named; in an MP4 file, or the
// `container` named): `frames` flat grey frames (frameLuma) of `width` x `height` at `fps`, with a
// key frame every `keyFrameInterval` frames. A `bitstreamPixelAspect` is written into the video's
// own headers only, not into the container's.
inline void makeVideo(const std::string& path, int frames, int fps = 10, int width = 64,
                      int height = 48, int keyFrameInterval = 3, const char* container = "mp4",
                      AVRational bitstreamPixelAspect = {0, 1},
                      AVCodecID codecId = AV_CODEC_ID_MPEG4) {
  AVFormatContext* output = nullptr;
  if (avformat_alloc_output_context2(&output, nullptr, container, path.c_str()) < 0) {
    throw std::runtime_error(std::string("no muxer for ") + container);
  }
  const AVCodec* encoder = avcodec_find_encoder(codecId);
  if (!encoder)
    throw std::runtime_error(std::string("no encoder for ") + avcodec_get_name(codecId));
  AVStream* stream = avformat_new_stream(output, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = width;
  codec->height = height;
  codec->time_base = {1, fps};
  codec->framerate = {fps, 1};
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->sample_aspect_ratio = bitstreamPixelAspect;
  codec->gop_size = keyFrameInterval;
  codec->max_b_frames = 0;
  codec->flags |= AV_CODEC_FLAG_QSCALE;
  codec->global_quality = FF_QP2LAMBDA * 2;
  if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec, encoder, nullptr) < 0) throw std::runtime_error("encoder failed");
  avcodec_parameters_from_context(stream->codecpar, codec);
  stream->codecpar->sample_aspect_ratio = {0, 1};
  stream->time_base = codec->time_base;
  if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    throw std::runtime_error("cannot write " + path);
  }
  if (avformat_write_header(output, nullptr) < 0) throw std::runtime_error("header failed");

  AVFrame* frame = av_frame_alloc();
  frame->format = codec->pix_fmt;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(codec, packet) == 0) {
      packet->duration = 1;  // one frame interval, so the clip lasts frames / fps
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(output, packet);
    }
  };
  for (int i = 0; i < frames; ++i) {
    av_frame_make_writable(frame);
    for (int y = 0; y < height; ++y) {
      std::memset(frame->data[0] + y * frame->linesize[0], frameLuma(i), width);
    }
    for (int plane = 1; plane < 3; ++plane) {
      for (int y = 0; y < height / 2; ++y) {
        std::memset(frame->data[plane] + y * frame->linesize[plane], 128, width / 2);
      }
    }
    frame->pts = i;
    avcodec_send_frame(codec, frame);
    drain();
  }
  avcodec_send_frame(codec, nullptr);
  drain();
  av_write_trailer(output);
  avio_closep(&output->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avformat_free_context(output);
}

}  // namespace platform::testing
