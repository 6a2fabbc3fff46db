#include "ui/painting/layer.h"

#include <cairo.h>

#include "ui/painting/display_list.h"

namespace ui {

PictureLayer::PictureLayer() = default;

PictureLayer::~PictureLayer() { dropRasterCache(); }

void PictureLayer::setDisplayList(std::shared_ptr<const DisplayList> list) {
  displayList_ = std::move(list);
  timesDrawn_ = 0;
  dropRasterCache();
}

void PictureLayer::setRasterCache(cairo_surface_t* surface, double scale, Offset origin) {
  dropRasterCache();
  cache_ = std::make_unique<RasterCache>(RasterCache{surface, scale, origin});
}

void PictureLayer::dropRasterCache() {
  if (cache_ && cache_->surface) cairo_surface_destroy(cache_->surface);
  cache_.reset();
}

}  // namespace ui
