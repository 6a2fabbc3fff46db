// Parses arbitrary bytes as an SVG document and draws it as a picture widget would: into a small
// square and into its own size fitted to a small box. Every input must draw or throw MediaError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/image_codec.h"
#include "platform/media/media_error.h"
#include "platform/media/svg_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto picture = platform::SvgPicture::fromData(std::span<const std::uint8_t>(data, size));
    picture->rasterize(24, 24);
    if (auto natural = picture->intrinsicSize()) {
      // A side is whole pixels, at least one; a huge one (or NaN) is cut down, the fit only
      // shrinks it further.
      auto side = [](double v) { return v < 1 ? 1 : v < 1e6 ? static_cast<int>(v) : 1'000'000; };
      platform::TargetSize fitted =
          platform::fitInside(side(natural->width), side(natural->height), {64, 48});
      picture->rasterize(fitted.width, fitted.height);
    }
  } catch (const platform::MediaError&) {
  }
  return 0;
}
