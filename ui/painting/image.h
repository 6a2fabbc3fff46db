#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

// Decoded pixels: 32-bit native-endian ARGB, premultiplied alpha (Cairo's ARGB32 layout, i.e.
// B, G, R, A bytes on little-endian machines), rows `stride()` bytes apart. Immutable once made,
// so one decoded image is shared by every widget that shows it.
//
// A picture may be decoded smaller than it is, to save memory: its source size is then the pixel
// size of the picture it stands for, which is what it lays out and fits by, while its pixels are
// fewer. A picture decoded whole has its own size as source size.
struct ImageTraits {
  // Made for the size it is drawn at (a video frame scaled for its view): drawn within a device
  // pixel of that size, it is placed on whole pixels and copied unscaled, rather than filtered
  // across a fraction of a pixel.
  bool snapsToPixels = false;
  // Every pixel has full alpha: drawn whole at full opacity, it hides what is beneath it.
  bool opaque = false;
};

class Image {
 public:
  // Takes `pixels` (stride * height bytes). The stride must be at least width * 4.
  static std::shared_ptr<const Image> fromPixels(int width, int height, int stride,
                                                 std::vector<std::uint8_t> pixels) {
    return fromPixels(width, height, stride, std::move(pixels), width, height);
  }
  // The same, standing for a picture of `sourceWidth` x `sourceHeight` pixels.
  static std::shared_ptr<const Image> fromPixels(int width, int height, int stride,
                                                 std::vector<std::uint8_t> pixels, int sourceWidth,
                                                 int sourceHeight, ImageTraits traits = {}) {
    return std::shared_ptr<const Image>(
        new Image(width, height, stride, std::move(pixels), sourceWidth, sourceHeight, traits));
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::size_t byteSize() const { return pixels_.size(); }
  int sourceWidth() const { return sourceWidth_; }
  int sourceHeight() const { return sourceHeight_; }
  const ImageTraits& traits() const { return traits_; }

 private:
  Image(int width, int height, int stride, std::vector<std::uint8_t> pixels, int sourceWidth,
        int sourceHeight, ImageTraits traits)
      : width_(width),
        height_(height),
        stride_(stride),
        sourceWidth_(sourceWidth),
        sourceHeight_(sourceHeight),
        traits_(traits),
        pixels_(std::move(pixels)) {}

  int width_;
  int height_;
  int stride_;
  int sourceWidth_;
  int sourceHeight_;
  ImageTraits traits_;
  std::vector<std::uint8_t> pixels_;
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace ui
