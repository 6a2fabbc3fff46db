#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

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

// A mask of a box `width` x `height` device pixels and its blur margin: `draw` paints opaque
// shapes with the origin at the box's top-left corner, then the mask is blurred by `sigma`.
BlurredMask drawBlurredMask(double width, double height, double sigma,
                            const std::function<void(cairo_t*)>& draw);

// The Gaussian standard deviation a blur radius stands for, as box shadows convert it.
constexpr double convertRadiusToSigma(double radius) {
  return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

}  // namespace ui
