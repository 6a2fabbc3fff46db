#include "platform/media/image_codec.h"

#include <cairo.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/media_error.h"

namespace platform {
namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

bool isPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= sizeof kSignature &&
         std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

bool isJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

void checkLimits(std::int64_t width, std::int64_t height, const ImageLimits& limits) {
  if (width <= 0 || height <= 0) throw MediaError("Image has no pixels");
  if (width > limits.maxDimension || height > limits.maxDimension ||
      width * height > limits.maxPixels) {
    throw MediaError("Image too large (" + std::to_string(width) + "x" + std::to_string(height) +
                     ")");
  }
}

// CMYK as JPEG files carry it (each ink stored inverted, as Adobe writes it): the colour is the
// stored value scaled by the stored key, opaque.
void cmykToArgb(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
    const auto scale = [k](unsigned v) { return static_cast<std::uint8_t>((v * k + 127) / 255); };
    const std::uint8_t r = scale(c), g = scale(m), b = scale(y);
    if (kLittleEndian) {
      pixels[i] = b, pixels[i + 1] = g, pixels[i + 2] = r, pixels[i + 3] = 255;
    } else {
      pixels[i] = 255, pixels[i + 1] = r, pixels[i + 2] = g, pixels[i + 3] = b;
    }
  }
}

ui::ImagePtr fitToTarget(ui::ImagePtr image, TargetSize target) {
  TargetSize fitted = fitInside(image->width(), image->height(), target);
  if (fitted.width == image->width() && fitted.height == image->height()) return image;
  return resizeImage(*image, fitted.width, fitted.height);
}

ui::ImagePtr decodePng(std::span<const std::uint8_t> bytes, TargetSize target,
                       const ImageLimits& limits) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // The simplified API reports errors through `message` instead of unwinding through us.
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    std::string message = png.message;
    png_image_free(&png);
    throw MediaError("Corrupt PNG image (" + message + ")");
  }
  try {
    checkLimits(png.width, png.height, limits);
  } catch (...) {
    png_image_free(&png);
    throw;
  }
  png.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  const int stride = static_cast<int>(PNG_IMAGE_ROW_STRIDE(png));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * png.height);
  if (!png_image_finish_read(&png, nullptr, pixels.data(), stride, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    throw MediaError("Corrupt PNG image (" + message + ")");
  }
  premultiplyArgb(pixels);  // PNG stores colour straight
  auto image = ui::Image::fromPixels(static_cast<int>(png.width), static_cast<int>(png.height),
                                     stride, std::move(pixels));
  return fitToTarget(std::move(image), target);
}

ui::ImagePtr decodeJpeg(std::span<const std::uint8_t> bytes, TargetSize target,
                        const ImageLimits& limits) {
  std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), &tjDestroy);
  if (!handle) throw MediaError("JPEG decoder unavailable");
  auto fail = [&] {
    throw MediaError(std::string("Corrupt JPEG image (") + tjGetErrorStr2(handle.get()) + ")");
  };
  const auto* data = bytes.data();
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
      0) {
    fail();
  }
  if (width <= 0 || height <= 0) throw MediaError("Corrupt JPEG image (no frame header)");
  checkLimits(width, height, limits);

  // 1. Let the decoder skip detail we would throw away: the smallest of its built-in
  //    reductions (1/2, 1/4, 1/8 ...) that still covers the target.
  TargetSize fitted = fitInside(width, height, target);
  int scaledWidth = width, scaledHeight = height;
  int factorCount = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&factorCount);
  for (int i = 0; factors && i < factorCount; ++i) {
    if (factors[i].num >= factors[i].denom) continue;
    int w = TJSCALED(width, factors[i]);
    int h = TJSCALED(height, factors[i]);
    if (w >= fitted.width && h >= fitted.height &&
        w * static_cast<std::int64_t>(h) < scaledWidth * std::int64_t{scaledHeight}) {
      scaledWidth = w;
      scaledHeight = h;
    }
  }

  // 2. Decode straight into Cairo's byte order; a warning (such as truncated data) is an error.
  //    Print-ready CMYK pictures decode as CMYK and are converted here.
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const int stride = scaledWidth * 4;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * scaledHeight);
  const int format = cmyk ? TJPF_CMYK : kLittleEndian ? TJPF_BGRA : TJPF_ARGB;
  if (tjDecompress2(handle.get(), data, size, pixels.data(), scaledWidth, stride, scaledHeight,
                    format, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    fail();
  }
  if (cmyk) cmykToArgb(pixels);

  // 3. Resample the rest of the way.
  auto image = ui::Image::fromPixels(scaledWidth, scaledHeight, stride, std::move(pixels));
  // The reduced decode may round a side up: the result takes the size fitted to the full image.
  if (scaledWidth == fitted.width && scaledHeight == fitted.height) return image;
  return resizeImage(*image, fitted.width, fitted.height);
}

}  // namespace

void premultiplyArgb(std::span<std::uint8_t> pixels) {
  const int alphaIndex = kLittleEndian ? 3 : 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::uint8_t* p = &pixels[i];
    unsigned a = p[alphaIndex];
    if (a == 255) continue;
    for (int c = 0; c < 4; ++c) {
      if (c == alphaIndex) continue;
      unsigned v = p[c] * a + 128;
      p[c] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
    }
  }
}

TargetSize fitInside(int width, int height, TargetSize target) {
  double scale = 1;
  if (target.width > 0) scale = std::min(scale, target.width / static_cast<double>(width));
  if (target.height > 0) scale = std::min(scale, target.height / static_cast<double>(height));
  if (scale >= 1 || width <= 0 || height <= 0) return {width, height};
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

ui::ImagePtr decodeImage(std::span<const std::uint8_t> bytes, TargetSize target,
                         const ImageLimits& limits) {
  if (isPng(bytes)) return decodePng(bytes, target, limits);
  if (isJpeg(bytes)) return decodeJpeg(bytes, target, limits);
  throw MediaError("Unsupported image format");
}

ui::ImagePtr resizeImage(const ui::Image& image, int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
  // Cairo only reads the source, though its signature takes mutable pixels.
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      const_cast<std::uint8_t*>(image.data()), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
      image.stride());
  cairo_surface_t* target = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                width, height, stride);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, width / static_cast<double>(image.width()),
              height / static_cast<double>(image.height()));
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
  if (!ok) throw MediaError("Image could not be resized");
  return ui::Image::fromPixels(width, height, stride, std::move(pixels));
}

}  // namespace platform
