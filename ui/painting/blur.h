#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// Blurs an 8-bit alpha mask in place with a Gaussian of standard deviation `sigma` pixels: an
// exact kernel for small sigmas, three box passes (within a few percent of a Gaussian) above.
void blurAlphaMask(std::uint8_t* pixels, int width, int height, int stride, double sigma);

// An 8-bit alpha mask in device pixels with `pad` pixels of blur margin on every side; the caller
// owns the surface.
struct BlurredMask {
  cairo_surface_t* surface = nullptr;
  int pad = 0;
};

// The margin, in pixels, that a blur of `sigma` pixels spreads a shape by (as drawBlurredMask
// pads its masks).
int blurMargin(double sigma);

// A mask of a box `width` x `height` device pixels and its blur margin: `draw` paints opaque
// shapes with the origin at the box's top-left corner, then the mask is blurred by `sigma`.
BlurredMask drawBlurredMask(double width, double height, double sigma,
                            const std::function<void(cairo_t*)>& draw);

// Blurred masks kept for reuse (box shadows by radii and blur, text shadows by paragraph), least
// recently used first out of a byte budget. The mask under `key`, made by `make` when absent; it
// stays whole while the pointer is held, even if the cache drops it. Safe to call from the
// threads that draw one frame together; to one of them (drawsConcurrently) it gives a view of
// the mask of its own.
std::shared_ptr<const BlurredMask> cachedBlurredMask(const std::string& key,
                                                     const std::function<BlurredMask()>& make);
std::size_t blurredMaskCacheSize();
std::size_t blurredMaskCacheBytes();
void setBlurredMaskCacheBudget(std::size_t bytes);
void clearBlurredMaskCache();

// The Gaussian standard deviation a blur radius stands for, as box shadows convert it.
constexpr double convertRadiusToSigma(double radius) {
  return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

}  // namespace ui
