#include "platform/media/image_codec.h"

#include <cairo.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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

// Averages blocks of `kx` x `ky` pixels of premultiplied ARGB32 rows, fed one at a time, into a
// picture of ceil(width / kx) x ceil(height / ky) pixels; the blocks along the right and bottom
// edges average the pixels they have. Each row is added to per-column sums (a loop the compiler
// vectorises); the columns are summed across once per band of `ky` rows.
class BoxReducer {
 public:
  // The largest factor per side: the sums of 1024 x 1024 channel values stay within 32 bits.
  static constexpr int kMaxFactor = 1024;

  BoxReducer(int width, int height, int kx, int ky)
      : width_(width),
        height_(height),
        kx_(kx),
        ky_(ky),
        outWidth_((width + kx - 1) / kx),
        outHeight_((height + ky - 1) / ky),
        stride_(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, outWidth_)),
        columns_(static_cast<std::size_t>(width) * 4),
        pixels_(static_cast<std::size_t>(stride_) * outHeight_) {}

  void addRow(const std::uint8_t* row) {
    std::uint32_t* columns = columns_.data();
    const std::size_t count = columns_.size();
    for (std::size_t i = 0; i < count; ++i) columns[i] += row[i];
    ++rowsInBand_;
    if (rowsInBand_ == ky_ || rowsDone_ + rowsInBand_ == height_) flushBand();
  }

  // The averaged picture, standing for a picture of `sourceWidth` x `sourceHeight`.
  ui::ImagePtr finish(int sourceWidth, int sourceHeight) {
    return ui::Image::fromPixels(outWidth_, outHeight_, stride_, std::move(pixels_), sourceWidth,
                                 sourceHeight);
  }

 private:
  void flushBand() {
    std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(rowsDone_ / ky_) * stride_;
    const std::uint32_t* column = columns_.data();
    for (int x = 0; x < width_; x += kx_, out += 4) {
      const int blockWidth = std::min(kx_, width_ - x);
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (int i = 0; i < blockWidth; ++i, column += 4) {
        sum[0] += column[0], sum[1] += column[1], sum[2] += column[2], sum[3] += column[3];
      }
      const std::uint32_t count = static_cast<std::uint32_t>(blockWidth * rowsInBand_);
      for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
    std::fill(columns_.begin(), columns_.end(), 0);
    rowsDone_ += rowsInBand_;
    rowsInBand_ = 0;
  }

  int width_, height_, kx_, ky_, outWidth_, outHeight_, stride_;
  int rowsInBand_ = 0;
  int rowsDone_ = 0;
  std::vector<std::uint32_t> columns_;
  std::vector<std::uint8_t> pixels_;
};

// The integer factor a side may be averaged down by before the rest is resampled: the most that
// still leaves at least `to` pixels of `from`.
int boxFactor(int from, int to) {
  return std::clamp(from / std::max(1, to), 1, BoxReducer::kMaxFactor);
}

// `image` resampled with Cairo's good filter (edges padded) to `width` x `height`, its pixel
// (u, v) landing at (u * scaleX, v * scaleY).
ui::ImagePtr resample(const ui::Image& image, double scaleX, double scaleY, int width, int height,
                      int sourceWidth, int sourceHeight) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
  // Cairo only reads the source, though its signature takes mutable pixels.
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      const_cast<std::uint8_t*>(image.data()), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
      image.stride());
  cairo_surface_t* target = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                width, height, stride);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, scaleX, scaleY);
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
  return ui::Image::fromPixels(width, height, stride, std::move(pixels), sourceWidth, sourceHeight);
}

// Brings `reduced`, the blocks of kx x ky pixels of a `fullWidth` x `fullHeight` picture, to
// exactly `width` x `height` (the rest of the way is less than twofold).
ui::ImagePtr finishReduction(ui::ImagePtr reduced, int fullWidth, int fullHeight, int kx, int ky,
                             int width, int height) {
  if (reduced->width() == width && reduced->height() == height) return reduced;
  return resample(*reduced, width * kx / static_cast<double>(fullWidth),
                  height * ky / static_cast<double>(fullHeight), width, height,
                  reduced->sourceWidth(), reduced->sourceHeight());
}

// Reads a PNG with libpng's row-by-row interface, so a picture to be reduced never needs its
// full-size pixels at once. libpng reports errors by a long jump: the steps that call into it
// hold nothing that would need destroying, and the message is kept in a fixed buffer.
class PngReader {
 public:
  explicit PngReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &PngReader::onError,
                                  &PngReader::onWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ != nullptr) png_set_read_fn(png_, this, &PngReader::onRead);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads the header and asks for 8-bit premultiplication-ready rows in Cairo's byte order
  // (the colours brought to sRGB, an opaque alpha added where the file has none).
  bool readHeader() {
    if (png_ == nullptr || info_ == nullptr) return fail("out of memory");
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_info(png_, info_);
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_alpha_mode(png_, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (kLittleEndian) {
      png_set_bgr(png_);
      png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    } else {
      png_set_swap_alpha(png_);
      png_set_filler(png_, 0xFF, PNG_FILLER_BEFORE);
    }
    const png_byte colorType = png_get_color_type(png_, info_);
    opaque_ = (colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png_, info_, PNG_INFO_tRNS);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    return true;
  }

  // Reads every row into `rows` (one pointer per row, each 4 * width bytes), all passes.
  bool readImage(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_image(png_, rows);
    return true;
  }

  // Reads the rows of a picture with one pass in turn into `row`, handing each to `onRow`.
  template <class OnRow>
  bool readRows(png_bytep row, OnRow& onRow) {
    if (setjmp(png_jmpbuf(png_))) return false;
    for (png_uint_32 y = 0; y < height_; ++y) {
      png_read_row(png_, row, nullptr);
      onRow(row);
    }
    return true;
  }

  png_uint_32 width() const { return width_; }
  png_uint_32 height() const { return height_; }
  bool interlaced() const { return passes_ > 1; }
  // Whether every pixel is opaque (no alpha channel, no transparent colour).
  bool opaque() const { return opaque_; }
  const char* message() const { return message_; }

 private:
  bool fail(const char* message) {
    std::snprintf(message_, sizeof message_, "%s", message);
    return false;
  }
  static void onError(png_structp png, png_const_charp message) {
    static_cast<PngReader*>(png_get_error_ptr(png))->fail(message);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}
  static void onRead(png_structp png, png_bytep out, png_size_t length) {
    auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > self->bytes_.size() - self->offset_) png_error(png, "read beyond end of data");
    std::memcpy(out, self->bytes_.data() + self->offset_, length);
    self->offset_ += length;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0;
  png_uint_32 height_ = 0;
  int passes_ = 1;
  bool opaque_ = false;
  char message_[160] = "";
};

ui::ImagePtr decodePng(std::span<const std::uint8_t> bytes, TargetSize target,
                       const ImageLimits& limits) {
  PngReader reader(bytes);
  auto corrupt = [&reader] {
    return MediaError(std::string("Corrupt PNG image (") + reader.message() + ")");
  };
  if (!reader.readHeader()) throw corrupt();
  checkLimits(reader.width(), reader.height(), limits);
  const int width = static_cast<int>(reader.width());
  const int height = static_cast<int>(reader.height());
  const TargetSize fitted = fitInside(width, height, target);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);

  // 1. Whole: the rows straight into the picture (every pass of an interlaced one), then
  //    premultiplied (PNG stores colour straight; opaque pictures need nothing) and, when a
  //    reduction is due, reduced.
  const bool reduce = fitted.width != width || fitted.height != height;
  if (!reduce || reader.interlaced()) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * stride;
    if (!reader.readImage(rows.data())) throw corrupt();
    if (!reader.opaque()) premultiplyArgb(pixels);
    auto image = ui::Image::fromPixels(width, height, stride, std::move(pixels));
    return reduce ? resizeImage(*image, fitted.width, fitted.height) : image;
  }

  // 2. Reduced: each row premultiplied and averaged into blocks as it arrives, the rest of the
  //    way resampled from the averaged picture.
  const int kx = boxFactor(width, fitted.width);
  const int ky = boxFactor(height, fitted.height);
  BoxReducer reducer(width, height, kx, ky);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  auto onRow = [&reducer, width, opaque = reader.opaque()](png_bytep pixels) {
    if (!opaque) premultiplyArgb({pixels, static_cast<std::size_t>(width) * 4});
    reducer.addRow(pixels);
  };
  if (!reader.readRows(row.data(), onRow)) throw corrupt();
  return finishReduction(reducer.finish(width, height), width, height, kx, ky, fitted.width,
                         fitted.height);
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

  // 3. Resample the rest of the way. The reduced decode may round a side up: the result takes
  //    the size fitted to the full picture, which it stands for.
  auto image =
      ui::Image::fromPixels(scaledWidth, scaledHeight, stride, std::move(pixels), width, height);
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
  // Averaging whole blocks first leaves the good filter less than a twofold reduction, which it
  // does fast; the result is the same picture, so it keeps the source size.
  const int kx = boxFactor(image.width(), width);
  const int ky = boxFactor(image.height(), height);
  if (kx == 1 && ky == 1) {
    return resample(image, width / static_cast<double>(image.width()),
                    height / static_cast<double>(image.height()), width, height,
                    image.sourceWidth(), image.sourceHeight());
  }
  BoxReducer reducer(image.width(), image.height(), kx, ky);
  for (int y = 0; y < image.height(); ++y) {
    reducer.addRow(image.data() + static_cast<std::size_t>(y) * image.stride());
  }
  return finishReduction(reducer.finish(image.sourceWidth(), image.sourceHeight()), image.width(),
                         image.height(), kx, ky, width, height);
}

}  // namespace platform
