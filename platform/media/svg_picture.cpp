/*
 * Wraps a librsvg handle parsed from bytes or a file, works out its intrinsic pixel size once, and
 * rasterises it into ARGB32 buffers through Cairo. rasterize keeps a short list of recent sizes,
 * most recent first. A size already in the list is moved to the front and returned. Any other size
 * is bounds-checked, drawn, put at the front and the list trimmed to kKeptSizes. librsvg failures
 * arrive as GError and become MediaError text through takeMessage, which also frees the error.
 */
#include "platform/media/svg_picture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <vector>

#include "platform/media/media_error.h"

namespace platform {
namespace {

constexpr int kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{64} * 1024 * 1024;

// Uses the fallback when there is no error or it carries no message, and frees the error either
// way.
std::string takeMessage(GError* error, const char* fallback) {
  std::string message = error && error->message ? error->message : fallback;
  if (error) g_error_free(error);
  return message;
}

}  // namespace

std::shared_ptr<SvgPicture> SvgPicture::fromData(std::span<const std::uint8_t> data) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(data.data(), data.size(), &error);
  if (!handle) throw MediaError("Invalid SVG (" + takeMessage(error, "unreadable") + ")");
  // The constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<SvgPicture>(new SvgPicture(handle));
}

std::shared_ptr<SvgPicture> SvgPicture::fromFile(const std::string& path) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
  if (!handle)
    throw MediaError("Invalid SVG " + path + " (" + takeMessage(error, "unreadable") + ")");
  return std::shared_ptr<SvgPicture>(new SvgPicture(handle));
}

SvgPicture::SvgPicture(RsvgHandle* handle) : handle_(handle) {
  // Pixels at 96 dpi, librsvg's default, so "1in" is 96 pixels.
  double width = 0, height = 0;
  // When the width and height give no pixel size, or a side is zero, the viewBox is tried; failing
  // both, intrinsicSize_ stays empty.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle_, &width, &height) && width > 0 &&
      height > 0) {
    intrinsicSize_ = ui::Size{width, height};
    return;
  }
  gboolean hasViewBox = FALSE;
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle_, nullptr, nullptr, nullptr, nullptr, &hasViewBox,
                                       &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
    intrinsicSize_ = ui::Size{viewBox.width, viewBox.height};
  }
}

SvgPicture::~SvgPicture() { g_object_unref(handle_); }

ui::ImagePtr SvgPicture::rasterize(int width, int height) {
  for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
    if (it->first == std::make_pair(width, height)) {
      // splice moves the node without invalidating it, so it->second is still valid.
      rasters_.splice(rasters_.begin(), rasters_, it);
      return it->second;
    }
  }
  // The lookup comes first because a cached size has already passed this check. The product is
  // taken in 64 bits: at 16384x16384 each side fits, but 268,435,456 pixels exceeds kMaxPixels
  // (67,108,864).
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      std::int64_t{width} * height > kMaxPixels) {
    throw MediaError("SVG raster size out of range (" + std::to_string(width) + "x" +
                     std::to_string(height) + ")");
  }

  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                 width, height, stride);
  cairo_t* cr = cairo_create(surface);
  // The document's own preserveAspectRatio (by default centred, fitted whole) places it in
  // the viewport.
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle_, cr, &viewport, &error);
  // The context is destroyed and the surface flushed before the pixels leave the vector; the
  // surface only borrows the vector and never owns it.
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  // A failed draw throws, so nothing is cached for that size.
  if (!drawn) throw MediaError("SVG could not be drawn (" + takeMessage(error, "unknown") + ")");

  auto image = ui::Image::fromPixels(width, height, stride, std::move(pixels));
  rasters_.emplace_front(std::make_pair(width, height), image);
  // Drops the least recently used size: a ninth distinct size pushes out the oldest of the eight.
  if (rasters_.size() > kKeptSizes) rasters_.pop_back();
  return image;
}

}  // namespace platform
