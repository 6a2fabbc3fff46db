#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/painting/image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class DisplayList;
class PictureLayer;

// A rectangle of whole device pixels: columns [left, right), rows [top, bottom).
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  // The smallest one that covers `r`, and the largest one `r` covers whole (clamped to a sane
  // range).
  static PixelRect roundOut(const Rect& r);
  static PixelRect roundIn(const Rect& r);
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool isEmpty() const { return left >= right || top >= bottom; }
  PixelRect intersect(const PixelRect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  // The bounds of both (an empty one counts as nothing).
  PixelRect unite(const PixelRect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  constexpr PixelRect inflate(int d) const { return {left - d, top - d, right + d, bottom + d}; }
  constexpr bool contains(const PixelRect& o) const {
    return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
  }
  constexpr bool operator==(const PixelRect&) const = default;
};

// A Cairo ARGB32 image surface (premultiplied, native-endian) that frames are rasterised into.
class Surface {
 public:
  Surface(int width, int height);
  ~Surface();
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // A new size. The memory is kept when the new size fits in it, and the pixels are then left
  // as they are (the caller draws them all): a window resized back and forth costs no new
  // memory.
  void resize(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const;
  std::uint8_t* data();
  const std::uint8_t* data() const;
  cairo_surface_t* cairoSurface() const { return surface_; }

  void clear(Color color);
  // The pixel at (x, y), un-premultiplied.
  Color pixel(int x, int y) const;
  // Writes a PNG; returns false when the file cannot be written.
  bool writePng(const std::string& path) const;
  // A copy of the pixels as an immutable image.
  ImagePtr toImage() const;

 private:
  // Pixel memory mapped whole, in huge pages where the system offers them: a surface's worth
  // is touched in a few faults rather than thousands, and copied with fewer TLB misses. The
  // deleter knows the mapping's size, which is what the surface can grow to in place.
  struct Unmap {
    std::size_t bytes;
    void operator()(std::uint8_t* pixels) const;
  };
  cairo_surface_t* surface_ = nullptr;
  std::unique_ptr<std::uint8_t, Unmap> pixels_;
  int width_ = 0;
  int height_ = 0;
};

// Clears `surface` to `background` and replays `list` scaled by `devicePixelRatio`.
void rasterize(const DisplayList& list, Surface& surface, double devicePixelRatio,
               Color background = colors::kTransparent);
// Replays `list` onto `cr` in its current state (transform, clip); leaves the state as it was.
// Layers come from their rasters once drawn a few times, or, with `asPlanned`, as the compositor
// planned for the frame it draws (PictureLayer::CompositorState).
void replayDisplayList(const DisplayList& list, cairo_t* cr, bool asPlanned = false);

// Makes the raster the compositor planned for `layer`, drawn through `deviceTransform`, unless it
// has it (or planned none): threads drawing a frame together draw from rasters made before.
void prepareLayerRaster(PictureLayer& layer, const Matrix& deviceTransform);

// Whether `list`, drawn through `deviceTransform` (to device pixels), can be kept as a raster.
bool canRasterLayer(const DisplayList& list, const Matrix& deviceTransform);
// The fraction of a device pixel, across and down, at which `deviceTransform` puts the origin.
Offset pixelPhase(const Matrix& deviceTransform);
// The device pixels a raster of `list` made at `phase` covers when drawn through
// `deviceTransform`: on whole pixels, its content as near as it gets to where the transform puts
// it (exactly there when the transform's own phase is `phase`).
PixelRect layerRasterRect(const DisplayList& list, const Matrix& deviceTransform, Offset phase);

// The raster step's cache of blurred shadow masks: how many, how many bytes, and emptying it.
std::size_t shadowMaskCacheSize();
std::size_t shadowMaskCacheBytes();
void clearShadowMaskCache();

// The raster caches (shadow masks, layer rasters, text layouts) each keep within a byte budget
// sized from the surface frames are drawn into; the engine sizes them for its surface. Until then
// they are sized for a phone's surface (1170 x 2532 pixels).
constexpr int kPhoneSurfaceWidth = 1170;
constexpr int kPhoneSurfaceHeight = 2532;
struct RasterCacheBudgets {
  std::size_t shadowMasks = 0;
  std::size_t layerRasters = 0;
  std::size_t textLayouts = 0;
  // The most one layer's raster may hold; a larger layer is drawn again each frame.
  std::size_t largestLayerRaster = 0;
};
RasterCacheBudgets rasterCacheBudgetsFor(int surfaceWidth, int surfaceHeight);
void sizeRasterCaches(int surfaceWidth, int surfaceHeight);

}  // namespace ui
