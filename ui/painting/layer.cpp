#include "ui/painting/layer.h"

#include <cairo.h>

#include "ui/foundation/lru_cache.h"
#include "ui/painting/display_list.h"
#include "ui/painting/raster.h"

namespace ui {

namespace {

std::uint64_t gNextContentId = 1;

struct Unit {};

// Every layer that holds a raster, weighed by its bytes; dropping an entry drops the raster.
LruCache<PictureLayer*, Unit>& rasters() {
  static auto* cache = new LruCache<PictureLayer*, Unit>(
      rasterCacheBudgetsFor(kPhoneSurfaceWidth, kPhoneSurfaceHeight).layerRasters,
      [](PictureLayer* const& layer, Unit&) { layer->dropRasterCache(); });
  return *cache;
}

}  // namespace

PictureLayer::PictureLayer() = default;

PictureLayer::~PictureLayer() { dropRasterCache(); }

void PictureLayer::setDisplayList(std::shared_ptr<const DisplayList> list) {
  displayList_ = std::move(list);
  contentId_ = gNextContentId++;
  timesDrawn_ = 0;
  compositorState_ = {};
  dropRasterCache();
}

void PictureLayer::setRasterCache(cairo_surface_t* surface, double scale, Offset origin,
                                  Offset phase) {
  dropRasterCache();
  cache_ = std::make_unique<RasterCache>(RasterCache{surface, scale, origin, phase});
  std::size_t bytes = std::size_t(cairo_image_surface_get_stride(surface)) *
                      std::size_t(cairo_image_surface_get_height(surface));
  // May drop other layers' rasters (never this one: it is the newest).
  rasters().insert(this, Unit{}, bytes);
}

void PictureLayer::touchRasterCache() {
  if (cache_) rasters().touch(this);
}

void PictureLayer::dropRasterCache() {
  if (!cache_) return;
  // Reset first: erasing may run while the budget drops this layer.
  std::unique_ptr<RasterCache> cache = std::move(cache_);
  rasters().erase(this);
  if (cache->surface) cairo_surface_destroy(cache->surface);
}

void PictureLayer::setRasterCacheBudget(std::size_t bytes) { rasters().setBudget(bytes); }
void PictureLayer::makeRoomForRaster(std::size_t bytes) { rasters().makeRoom(bytes); }
std::size_t PictureLayer::rasterCacheBudget() { return rasters().budget(); }
std::size_t PictureLayer::rasterCacheBytes() { return rasters().bytes(); }

}  // namespace ui
