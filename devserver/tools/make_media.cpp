// Draws the sample media of the stand-in service: thumbnails and option pictures (PNG through
// Cairo, JPEG through libavcodec's MJPEG encoder) and short MP4 videos (frames drawn with Cairo,
// encoded with H.264 when libavcodec has an encoder for it, its own MPEG-4 encoder otherwise).
// Usage: velk-devserver-make-media <media folder>
// The output is bit-exact for a given library version, so running it again changes nothing.
#include <cairo.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Channel values in Cairo's 0 to 1 range.
struct Rgb {
  double r, g, b;
};

// A motif: the colours and the pose range of the figure a picture or video shows.
struct Motif {
  // Drawn at the top left of every picture and video frame made from this motif.
  std::string title;
  Rgb background;
  Rgb accent;
  double bendFrom;  // how deep the figure bends at the start (0 upright, 1 deepest)
  // Thumbnails use only bendFrom; an option series spreads its pictures from bendFrom to bendTo,
  // and a video reaches bendTo halfway through and returns toward bendFrom.
  double bendTo;
};

// Throws std::runtime_error carrying `what`; main catches it, prints the message and returns 1.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// Library calls report failure as a negative error code; av_strerror turns it into text that is
// appended to the message.
void checkAv(int result, const std::string& what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(what + ": " + text);
  }
}

// Paints a stick figure bending by `bend` (0 to 1) on a soft gradient, with a title and a caption.
void drawScene(cairo_t* cr, int width, int height, const Motif& motif, double bend,
               const std::string& caption) {
  // A vertical gradient from the background colour at the top to 80% of it at the bottom, e.g.
  // kBlue's red channel goes from 0.24 to 0.192.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
  cairo_pattern_add_color_stop_rgb(gradient, 0, motif.background.r, motif.background.g,
                                   motif.background.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, motif.background.r * 0.8, motif.background.g * 0.8,
                                   motif.background.b * 0.8);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);

  // The floor.
  const double unit = height / 10.0;
  // Everything scales with `unit`, a tenth of the height: on a 144-pixel thumbnail, unit is 14.4,
  // the floor starts at y 126.72 and is 2.16 pixels thick.
  const double floorY = height - unit * 1.2;
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_rectangle(cr, 0, floorY, width, unit * 0.15);
  cairo_fill(cr);

  // The figure: legs fold at the knee and the trunk leans forward as `bend` grows.
  const double cx = width / 2.0;
  const double shin = unit * 2.2, thigh = unit * 2.2, trunk = unit * 2.6;
  // At bend 1 the shin leans 1.3 radians from vertical and the trunk 0.7; at bend 0 every sine is
  // 0, so ankle, knee, hip and neck stand in one vertical line at cx.
  const double kneeAngle = bend * 1.3;  // radians from vertical
  const double leanAngle = bend * 0.7;
  const double ankleX = cx, ankleY = floorY;
  const double kneeX = ankleX + shin * std::sin(kneeAngle),
               kneeY = ankleY - shin * std::cos(kneeAngle);
  // The thigh turns 1.2 times the shin's angle and goes the other way in x, so the hip sits behind
  // the knee and the leg folds like a squat.
  const double hipX = kneeX - thigh * std::sin(kneeAngle * 1.2);
  const double hipY = kneeY - thigh * std::cos(kneeAngle * 1.2);
  const double neckX = hipX + trunk * std::sin(leanAngle),
               neckY = hipY - trunk * std::cos(leanAngle);
  const double headR = unit * 0.6;

  cairo_set_source_rgb(cr, motif.accent.r, motif.accent.g, motif.accent.b);
  cairo_set_line_width(cr, unit * 0.35);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The stroke starts 0.6 units ahead of the ankle so the figure has a foot.
  cairo_move_to(cr, ankleX + unit * 0.6, ankleY);
  cairo_line_to(cr, ankleX, ankleY);
  cairo_line_to(cr, kneeX, kneeY);
  cairo_line_to(cr, hipX, hipY);
  cairo_line_to(cr, neckX, neckY);
  cairo_stroke(cr);
  // Arms reach forward for balance.
  cairo_move_to(cr, neckX, neckY + unit * 0.3);
  // The hand ends 0.6 units below the neck when upright and 0.2 units below at bend 1, so it rises
  // as the figure bends.
  cairo_line_to(cr, neckX + unit * 2.0, neckY + unit * (0.6 - bend * 0.4));
  cairo_stroke(cr);
  // The head's centre sits a little forward of the neck and above it.
  cairo_arc(cr, neckX + headR * 0.4, neckY - headR * 1.1, headR, 0, 2 * std::numbers::pi);
  cairo_fill(cr);

  // Title at the top left, caption at the bottom right.
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, unit * 0.8);
  // White text on dark backgrounds, the figure's colour on light ones.
  const Rgb& bg = motif.background;
  // Weighted brightness decides the text colour: kBeige gives 0.926 and kOrange 0.664, so both
  // take the accent colour, while kTeal gives 0.581 and gets white.
  if (0.3 * bg.r + 0.6 * bg.g + 0.1 * bg.b > 0.6) {
    cairo_set_source_rgb(cr, motif.accent.r, motif.accent.g, motif.accent.b);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  cairo_move_to(cr, unit * 0.5, unit * 1.1);
  cairo_show_text(cr, motif.title.c_str());
  if (!caption.empty()) {
    cairo_text_extents_t extents;
    // The caption is measured at its own larger size and placed so that its advance ends half a
    // unit from the right edge.
    cairo_set_font_size(cr, unit * 0.9);
    cairo_text_extents(cr, caption.c_str(), &extents);
    cairo_move_to(cr, width - extents.x_advance - unit * 0.5, height - unit * 0.2);
    cairo_show_text(cr, caption.c_str());
  }
}

cairo_surface_t* renderScene(int width, int height, const Motif& motif, double bend,
                             const std::string& caption) {
  // The caller owns the returned surface and must destroy it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  drawScene(cr, width, height, motif, bend, caption);
  cairo_destroy(cr);
  // Finishes pending drawing before the pixel data is read directly in fillFrame or written to
  // PNG.
  cairo_surface_flush(surface);
  return surface;
}

// Converts a Cairo RGB24 surface into a frame of `format` for an encoder.
void fillFrame(SwsContext* sws, cairo_surface_t* surface, AVFrame* frame) {
  // One plane, using Cairo's stride, which may be wider than four bytes per pixel times the width.
  const uint8_t* src[1] = {cairo_image_surface_get_data(surface)};
  const int srcStride[1] = {cairo_image_surface_get_stride(surface)};
  // The encoder may still hold a reference to the frame's buffer from the previous send; making it
  // writable gives this frame a buffer of its own first.
  checkAv(av_frame_make_writable(frame), "frame not writable");
  sws_scale(sws, src, srcStride, 0, frame->height, frame->data, frame->linesize);
}

SwsContext* converterFor(int width, int height, AVPixelFormat format) {
  // Cairo's RGB24 is a native-endian 32-bit word: B, G, R, X in memory on little-endian.
  SwsContext* sws =
      sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, format,
                     SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  check(sws != nullptr, "sws_getContext");
  return sws;
}

void writePng(const fs::path& path, int width, int height, const Motif& motif, double bend,
              const std::string& caption) {
  cairo_surface_t* surface = renderScene(width, height, motif, bend, caption);
  // The surface is destroyed before the status is checked, so a failed write still releases it.
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  check(status == CAIRO_STATUS_SUCCESS, "cannot write " + path.string());
}

void writeJpeg(const fs::path& path, int width, int height, const Motif& motif, double bend,
               const std::string& caption) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  check(codec != nullptr, "no MJPEG encoder");
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  // Full-range YUV, the pixel format the MJPEG encoder is given here.
  ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
  ctx->time_base = AVRational{1, 25};
  // With QSCALE the encoder uses a fixed quantiser instead of a bit rate; global_quality sets it
  // to 4 in lambda units, and the frame's quality carries the same value because the encoder reads
  // the quality per frame.
  ctx->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
  ctx->global_quality = FF_QP2LAMBDA * 4;
  checkAv(avcodec_open2(ctx, codec, nullptr), "open MJPEG encoder");

  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = width;
  frame->height = height;
  frame->quality = ctx->global_quality;
  frame->pts = 0;
  checkAv(av_frame_get_buffer(frame, 0), "frame buffer");
  cairo_surface_t* surface = renderScene(width, height, motif, bend, caption);
  SwsContext* sws = converterFor(width, height, ctx->pix_fmt);
  fillFrame(sws, surface, frame);

  AVPacket* packet = av_packet_alloc();
  // Sending the one frame and then a null flush lets the single JPEG packet be received straight
  // away; no drain loop is needed for one picture.
  checkAv(avcodec_send_frame(ctx, frame), "encode JPEG");
  checkAv(avcodec_send_frame(ctx, nullptr), "flush JPEG");
  checkAv(avcodec_receive_packet(ctx, packet), "receive JPEG");
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(packet->data), packet->size);
  check(static_cast<bool>(out), "cannot write " + path.string());

  av_packet_free(&packet);
  sws_freeContext(sws);
  cairo_surface_destroy(surface);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
}

// Receives packets until the encoder wants more input (EAGAIN) or has finished (EOF). Each packet
// is rescaled from the codec's 1/15 time base to the stream's, which the muxer may have changed
// when the header was written.
void drainPackets(AVCodecContext* ctx, AVFormatContext* fmt, AVStream* stream, AVPacket* packet) {
  while (true) {
    int result = avcodec_receive_packet(ctx, packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    checkAv(result, "receive packet");
    av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
    packet->stream_index = stream->index;
    checkAv(av_interleaved_write_frame(fmt, packet), "write packet");
  }
}

// A video of `seconds` at 320 x 180 and 15 frames a second: the figure bends and straightens once,
// with the running time in the corner so a scrubbed frame shows where it is.
void writeVideo(const fs::path& path, const Motif& motif, double seconds) {
  const int width = 320, height = 180, fps = 15;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  // The encoder printed at the end shows which one was used.
  if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  check(codec != nullptr, "no H.264 or MPEG-4 encoder");

  AVFormatContext* fmt = nullptr;
  checkAv(avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str()), "mp4 muxer");
  fmt->flags |= AVFMT_FLAG_BITEXACT;
  AVStream* stream = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = AVRational{1, fps};
  ctx->framerate = AVRational{fps, 1};
  ctx->gop_size = fps;  // a key frame every second keeps seeking cheap
  // Without B-frames, decode order equals presentation order, so each packet follows its frame.
  ctx->max_b_frames = 0;
  ctx->flags |= AV_CODEC_FLAG_BITEXACT;
  // The mp4 muxer asks for codec headers in the container rather than in the stream.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* codecOptions = nullptr;
  // H.264 runs at constant quality (crf 30) on one thread, which keeps its output independent of
  // the machine's core count; the MPEG-4 fallback gets a fixed 150 kbit/s instead.
  if (codec->id == AV_CODEC_ID_H264) {
    av_dict_set(&codecOptions, "preset", "medium", 0);
    av_dict_set(&codecOptions, "profile", "main", 0);
    av_dict_set(&codecOptions, "crf", "30", 0);
    av_dict_set(&codecOptions, "threads", "1", 0);
  } else {
    ctx->bit_rate = 150000;
  }
  checkAv(avcodec_open2(ctx, codec, &codecOptions), "open video encoder");
  // avcodec_open2 leaves unused options in the dictionary, and they are freed here.
  av_dict_free(&codecOptions);
  // Copied only after the encoder is open, so the stream gets the codec headers the open created.
  checkAv(avcodec_parameters_from_context(stream->codecpar, ctx), "stream parameters");
  stream->time_base = ctx->time_base;

  checkAv(avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE), "open " + path.string());
  AVDictionary* muxOptions = nullptr;
  // faststart puts the index at the front of the file, so playback over HTTP can begin before the
  // whole file has arrived.
  av_dict_set(&muxOptions, "movflags", "+faststart", 0);
  checkAv(avformat_write_header(fmt, &muxOptions), "mp4 header");
  av_dict_free(&muxOptions);

  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = width;
  frame->height = height;
  checkAv(av_frame_get_buffer(frame, 0), "frame buffer");
  SwsContext* sws = converterFor(width, height, ctx->pix_fmt);
  AVPacket* packet = av_packet_alloc();

  // The frame count is rounded: 6.5 s gives 97.5, rounded to 98 frames, and 4 s gives 60.
  const int frames = static_cast<int>(std::lround(seconds * fps));
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / fps;
    // A cosine ease from 0 up to 1 at half the duration and back; in the 4-second squat, frame 30
    // (t = 2 s) has phase 1, so bend is 1.0.
    double phase = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / seconds);
    double bend = motif.bendFrom + (motif.bendTo - motif.bendFrom) * phase;
    char caption[32];
    std::snprintf(caption, sizeof caption, "%.1f s", t);
    cairo_surface_t* surface = renderScene(width, height, motif, bend, caption);
    fillFrame(sws, surface, frame);
    cairo_surface_destroy(surface);
    // The frame index serves as the timestamp in the codec's 1/15 time base.
    frame->pts = i;
    checkAv(avcodec_send_frame(ctx, frame), "encode frame");
    drainPackets(ctx, fmt, stream, packet);
  }
  // A null frame flushes the frames the encoder still holds, and the drain after it runs until
  // EOF; the trailer is written before anything is freed.
  checkAv(avcodec_send_frame(ctx, nullptr), "flush encoder");
  drainPackets(ctx, fmt, stream, packet);
  checkAv(av_write_trailer(fmt), "mp4 trailer");

  av_packet_free(&packet);
  sws_freeContext(sws);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  std::cout << path.filename().string() << ": " << codec->name << ", " << frames << " frames\n";
}

// The palette shared by thumbnails, option series and videos.
const Rgb kBlue{0.24, 0.40, 0.73}, kTeal{0.22, 0.75, 0.65}, kNavy{0.09, 0.16, 0.34},
    kOrange{0.96, 0.56, 0.40}, kBeige{0.95, 0.92, 0.89}, kGrey{0.31, 0.31, 0.31};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velk-devserver-make-media <media folder>\n";
    return 2;
  }
  // Keeps library output to errors, so stdout carries only the one line per video.
  av_log_set_level(AV_LOG_ERROR);
  try {
    const fs::path root = argv[1];
    for (const char* dir : {"thumbnails", "options", "exercises", "videos"}) {
      fs::create_directories(root / dir);
    }

    // Assessment thumbnails, 256 x 144.
    struct Thumb {
      const char* file;
      Motif motif;
    };
    // Each thumbnail is a still pose, with bendFrom equal to bendTo; the file extension picks the
    // PNG or JPEG writer.
    const std::vector<Thumb> thumbnails = {
        {"squat.png", {"Deep squat", kBlue, kBeige, 0.8, 0.8}},
        {"lunge.png", {"Split lunge", kTeal, kNavy, 0.5, 0.5}},
        {"shoulder_reach.png", {"Shoulder reach", kNavy, kOrange, 0.1, 0.1}},
        {"hip_hinge.png", {"Hip hinge", kOrange, kNavy, 0.4, 0.4}},
        {"single_leg_balance.png", {"Balance", kBlue, kOrange, 0.2, 0.2}},
        {"trunk_rotation.jpg", {"Trunk rotation", kGrey, kBeige, 0.3, 0.3}},
        {"ankle_mobility.png", {"Ankle mobility", kTeal, kBeige, 0.6, 0.6}},
        {"toe_touch.jpg", {"Toe touch", kNavy, kTeal, 1.0, 1.0}},
    };
    for (const Thumb& thumb : thumbnails) {
      fs::path path = root / "thumbnails" / thumb.file;
      if (path.extension() == ".jpg") {
        writeJpeg(path, 256, 144, thumb.motif, thumb.motif.bendFrom, "");
      } else {
        writePng(path, 256, 144, thumb.motif, thumb.motif.bendFrom, "");
      }
    }

    // Option pictures, 240 x 240: one series per assessment, each picture a stage of the movement.
    struct Series {
      const char* stem;
      const char* extension;
      int count;
      Motif motif;
    };
    const std::vector<Series> series = {
        {"squat_depth", ".png", 3, {"Squat depth", kBeige, kBlue, 0.2, 1.0}},
        {"lunge_knee", ".png", 3, {"Knee position", kBeige, kTeal, 0.2, 0.8}},
        {"shoulder_reach", ".jpg", 4, {"Reach", kBeige, kNavy, 0.0, 0.6}},
        {"balance_time", ".png", 3, {"Balance", kBeige, kOrange, 0.1, 0.4}},
        {"rotation", ".png", 3, {"Rotation", kBeige, kGrey, 0.1, 0.7}},
    };
    for (const Series& s : series) {
      for (int i = 0; i < s.count; ++i) {
        // Spreads the bends evenly, so squat_depth's three pictures get 0.2, 0.6 and 1.0, and
        // shoulder_reach's four get 0, 0.2, 0.4 and 0.6; each series needs at least two pictures
        // because the step divides by count - 1.
        double bend = s.motif.bendFrom + (s.motif.bendTo - s.motif.bendFrom) * i / (s.count - 1);
        fs::path path =
            root / "options" / (std::string(s.stem) + "_" + std::to_string(i + 1) + s.extension);
        std::string caption = std::to_string(i + 1);
        if (std::string(s.extension) == ".jpg") {
          writeJpeg(path, 240, 240, s.motif, bend, caption);
        } else {
          writePng(path, 240, 240, s.motif, bend, caption);
        }
      }
    }

    // Exercise pictures, 256 x 144.
    const std::vector<Thumb> exercises = {
        {"glute_bridge.png", {"Glute bridge", kTeal, kNavy, 0.9, 0.9}},
        {"clamshell.png", {"Clamshell", kTeal, kBeige, 0.7, 0.7}},
        {"wall_slide.png", {"Wall slide", kTeal, kOrange, 0.1, 0.1}},
        {"band_pull_apart.jpg", {"Band pull-apart", kTeal, kBlue, 0.0, 0.0}},
        {"calf_raise.png", {"Calf raise", kTeal, kGrey, 0.1, 0.1}},
        {"cat_cow.png", {"Cat-cow", kTeal, kNavy, 0.6, 0.6}},
    };
    // Exercise pictures follow the thumbnail rules: one still pose each, with the extension
    // choosing the encoder.
    for (const Thumb& thumb : exercises) {
      fs::path path = root / "exercises" / thumb.file;
      if (path.extension() == ".jpg") {
        writeJpeg(path, 256, 144, thumb.motif, thumb.motif.bendFrom, "");
      } else {
        writePng(path, 256, 144, thumb.motif, thumb.motif.bendFrom, "");
      }
    }

    // Videos: a few seconds each; the shoulder reach runs 6.5 s so its whole-second length
    // differs from its real one.
    writeVideo(root / "videos" / "squat.mp4", {"Deep squat", kBlue, kBeige, 0.0, 1.0}, 4.0);
    writeVideo(root / "videos" / "lunge.mp4", {"Split lunge", kTeal, kNavy, 0.1, 0.7}, 4.0);
    writeVideo(root / "videos" / "shoulder_reach.mp4", {"Shoulder reach", kNavy, kOrange, 0.0, 0.6},
               6.5);
    // Three seconds at 15 frames a second gives 45 frames.
    writeVideo(root / "videos" / "balance.mp4", {"Balance", kBlue, kOrange, 0.1, 0.4}, 3.0);
    writeVideo(root / "videos" / "glute_bridge.mp4", {"Glute bridge", kTeal, kNavy, 0.5, 0.9}, 3.0);
    writeVideo(root / "videos" / "wall_slide.mp4", {"Wall slide", kTeal, kOrange, 0.0, 0.3}, 3.0);
  } catch (const std::exception& e) {
    std::cerr << "velk-devserver-make-media: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
