#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/foundation/geometry.h"
#include "ui/painting/raster.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class DisplayList;

// A separately recorded piece of a frame (what a repaint boundary paints). Parents draw it by
// reference, so repainting the layer needs no re-recording of its parents, and the raster step
// keeps a raster of its content to composite it again without replaying its commands.
//
// The rasters of all layers share one byte budget: when a new one would outgrow it, the rasters
// drawn least recently are dropped (their layers are replayed, or rasterised again, when next
// drawn).
class PictureLayer {
 public:
  PictureLayer();
  ~PictureLayer();
  PictureLayer(const PictureLayer&) = delete;
  PictureLayer& operator=(const PictureLayer&) = delete;

  const std::shared_ptr<const DisplayList>& displayList() const { return displayList_; }
  // Replaces the content and drops the cached raster.
  void setDisplayList(std::shared_ptr<const DisplayList> list);
  // Names the current content: a new display list gets a number no layer has had before.
  std::uint64_t contentId() const { return contentId_; }

  // How many times the raster step has drawn the current content (caching starts on reuse).
  int timesDrawn() const { return timesDrawn_; }
  bool hasRasterCache() const { return cache_ != nullptr; }

  // The raster cache, managed by the raster step: the content drawn at `scale` device pixels per
  // logical pixel, moved right and down by `phase` (the fraction of a device pixel the layer's
  // origin sat at, each part in [0, 1)), with the cache's top-left pixel at `origin` in device
  // pixels relative to the whole pixel at or before the layer's origin.
  struct RasterCache {
    cairo_surface_t* surface = nullptr;
    double scale = 0;
    Offset origin;
    Offset phase;
  };
  const RasterCache* rasterCache() const { return cache_.get(); }
  void setRasterCache(cairo_surface_t* surface, double scale, Offset origin, Offset phase = {});
  // Marks the raster as just drawn, so the budget drops others first.
  void touchRasterCache();
  void noteDrawn() { ++timesDrawn_; }
  void dropRasterCache();

  // The compositor's bookkeeping on this layer: how many of its frames showed the current
  // content, the last of them, where it was placed then (a key of content, transform and clip)
  // and at what fraction of a device pixel, whether the frame being drawn takes it from its
  // raster (else it is replayed), and whether that raster, made at another fraction, is placed
  // on the nearest whole pixel (while the layer moves by fractions of a pixel).
  struct CompositorState {
    int framesShown = 0;
    std::uint64_t lastFrame = 0;
    std::uint64_t placement = 0;
    bool fromRaster = false;
    bool snapped = false;
    Offset phase;
    // Frames in a row it was replayed in the damage while it kept its place, the last of them.
    int timesRedrawn = 0;
    std::uint64_t lastRedrawn = 0;
    // Its raster was taken up while it kept still.
    bool rasterAtRest = false;
    // Device pixels that things drawn after it in frame `hiddenFrame` paint opaquely: it leaves
    // them out when drawn in that frame.
    std::vector<PixelRect> hidden;
    std::uint64_t hiddenFrame = 0;
  };
  CompositorState& compositorState() { return compositorState_; }

  // The byte budget of all layers' rasters together, and what they hold now.
  static void setRasterCacheBudget(std::size_t bytes);
  // Drops the least recently drawn rasters until one of `bytes` more fits in the budget, before
  // it is made: its memory is then what theirs was, rather than memory never touched before.
  static void makeRoomForRaster(std::size_t bytes);
  static std::size_t rasterCacheBudget();
  static std::size_t rasterCacheBytes();

 private:
  std::shared_ptr<const DisplayList> displayList_;
  std::uint64_t contentId_ = 0;
  std::unique_ptr<RasterCache> cache_;
  int timesDrawn_ = 0;
  CompositorState compositorState_;
};

}  // namespace ui
