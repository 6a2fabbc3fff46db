#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace platform {

// Every FFmpeg function the video decoder calls, as `X(library, function)`.
#define VELK_FFMPEG_FUNCTIONS(X)                \
  X(avutil, av_dict_free)                       \
  X(avutil, av_dict_set)                        \
  X(avutil, av_frame_alloc)                     \
  X(avutil, av_frame_free)                      \
  X(avutil, av_frame_ref)                       \
  X(avutil, av_frame_unref)                     \
  X(avutil, av_log_set_level)                   \
  X(avutil, av_pix_fmt_desc_get)                \
  X(avutil, av_rescale_q)                       \
  X(avutil, av_strerror)                        \
  X(swscale, sws_freeContext)                   \
  X(swscale, sws_getCachedContext)              \
  X(swscale, sws_scale)                         \
  X(avcodec, av_packet_alloc)                   \
  X(avcodec, av_packet_free)                    \
  X(avcodec, av_packet_unref)                   \
  X(avcodec, avcodec_alloc_context3)            \
  X(avcodec, avcodec_flush_buffers)             \
  X(avcodec, avcodec_free_context)              \
  X(avcodec, avcodec_open2)                     \
  X(avcodec, avcodec_parameters_to_context)     \
  X(avcodec, avcodec_receive_frame)             \
  X(avcodec, avcodec_send_packet)               \
  X(avformat, av_find_best_stream)              \
  X(avformat, av_guess_sample_aspect_ratio)     \
  X(avformat, av_index_search_timestamp)        \
  X(avformat, av_read_frame)                    \
  X(avformat, av_seek_frame)                    \
  X(avformat, avformat_alloc_context)           \
  X(avformat, avformat_close_input)             \
  X(avformat, avformat_find_stream_info)        \
  X(avformat, avformat_index_get_entries_count) \
  X(avformat, avformat_index_get_entry)         \
  X(avformat, avformat_open_input)              \
  X(avformat, avformat_seek_file)               \
  X(avformat, avio_feof)

// The FFmpeg functions of the video decoder, bound from FFmpeg's shared libraries the first time
// a video is opened. FFmpeg and the codec, hardware and network libraries it depends on are some
// seventy shared objects: a process that shows no video never loads them, and one that does
// pays for them only then.
struct FfmpegApi {
#define VELK_FFMPEG_MEMBER(library, function) decltype(&::function) function = nullptr;
  VELK_FFMPEG_FUNCTIONS(VELK_FFMPEG_MEMBER)
#undef VELK_FFMPEG_MEMBER
};

// Loads FFmpeg once per process (thread-safe) and returns its functions, or null when a library
// or a function is missing; `why` then says which, in words a screen can show.
const FfmpegApi* loadFfmpeg(std::string& why);

// The functions of a successful loadFfmpeg(); only valid after one.
const FfmpegApi& ffmpeg();

}  // namespace platform
