#pragma once

#include <cstdint>

namespace ui {

// Blurs an 8-bit alpha mask in place with a Gaussian of standard deviation `sigma` pixels: an
// exact kernel for small sigmas, three box passes (within a few percent of a Gaussian) above.
void blurAlphaMask(std::uint8_t* pixels, int width, int height, int stride, double sigma);

// The Gaussian standard deviation a blur radius stands for, as box shadows convert it.
constexpr double convertRadiusToSigma(double radius) {
  return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

}  // namespace ui
