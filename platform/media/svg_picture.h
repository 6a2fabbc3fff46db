#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "ui/foundation/geometry.h"
#include "ui/painting/image.h"

struct _RsvgHandle;

namespace platform {

// An SVG document, parsed once and rasterised with librsvg at the pixel sizes it is shown at.
// Each size is drawn once and kept (the few most recent sizes). UI thread only.
class SvgPicture {
 public:
  // Parses an SVG document; throws MediaError when it is not one.
  static std::shared_ptr<SvgPicture> fromData(std::span<const std::uint8_t> data);
  // Reads and parses the SVG file at `path`; throws MediaError when it is missing or bad.
  static std::shared_ptr<SvgPicture> fromFile(const std::string& path);

  ~SvgPicture();
  SvgPicture(const SvgPicture&) = delete;
  SvgPicture& operator=(const SvgPicture&) = delete;

  // The document's own size in pixels (its width and height, else its viewBox), if it has one.
  std::optional<ui::Size> intrinsicSize() const { return intrinsicSize_; }

  // The document fitted whole inside `width` x `height` pixels with its aspect ratio kept,
  // centred, on transparency. Throws MediaError for an empty or oversized box or a document
  // librsvg cannot draw.
  ui::ImagePtr rasterize(int width, int height);

  // How many rasterised sizes are kept.
  static constexpr std::size_t kKeptSizes = 8;
  std::size_t keptSizeCount() const { return rasters_.size(); }

 private:
  explicit SvgPicture(_RsvgHandle* handle);

  _RsvgHandle* handle_;
  std::optional<ui::Size> intrinsicSize_;
  std::list<std::pair<std::pair<int, int>, ui::ImagePtr>> rasters_;  // most recent first
};

}  // namespace platform
