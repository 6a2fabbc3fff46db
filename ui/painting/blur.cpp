#include "ui/painting/blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// One pass along a line of `n` samples `step` apart: exact Gaussian weights.
void gaussianLine(std::uint8_t* p, int n, int step, const std::vector<float>& kernel,
                  std::vector<float>& scratch) {
  int r = int(kernel.size()) / 2;
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = p[i * step];
  for (int i = 0; i < n; ++i) {
    float sum = 0;
    int lo = std::max(0, i - r);
    int hi = std::min(n - 1, i + r);
    for (int j = lo; j <= hi; ++j) sum += scratch[j] * kernel[j - i + r];
    p[i * step] = std::uint8_t(std::clamp(sum + 0.5f, 0.0f, 255.0f));
  }
}

// One moving-average pass of width 2r+1 along a line (zero outside).
void boxLine(std::uint8_t* p, int n, int step, int r, std::vector<int>& scratch) {
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = p[i * step];
  int window = 2 * r + 1;
  int sum = 0;
  for (int j = 0; j <= std::min(r, n - 1); ++j) sum += scratch[j];
  for (int i = 0; i < n; ++i) {
    p[i * step] = std::uint8_t((sum + window / 2) / window);
    int add = i + r + 1;
    int drop = i - r;
    if (add < n) sum += scratch[add];
    if (drop >= 0) sum -= scratch[drop];
  }
}

}  // namespace

void blurAlphaMask(std::uint8_t* pixels, int width, int height, int stride, double sigma) {
  if (sigma <= 0.1 || width <= 0 || height <= 0) return;
  if (sigma < 2.0) {
    int r = int(std::ceil(sigma * 3));
    std::vector<float> kernel(2 * r + 1);
    float total = 0;
    for (int i = -r; i <= r; ++i) {
      kernel[i + r] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
      total += kernel[i + r];
    }
    for (float& k : kernel) k /= total;
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y) gaussianLine(pixels + y * stride, width, 1, kernel, scratch);
    for (int x = 0; x < width; ++x) gaussianLine(pixels + x, height, stride, kernel, scratch);
    return;
  }
  // Three box passes whose combined variance matches sigma² (each box of width w adds
  // (w² - 1) / 12).
  int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
  std::vector<int> scratch;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) boxLine(pixels + y * stride, width, 1, r, scratch);
    for (int x = 0; x < width; ++x) boxLine(pixels + x, height, stride, r, scratch);
  }
}

BlurredMask drawBlurredMask(double width, double height, double sigma,
                            const std::function<void(cairo_t*)>& draw) {
  int pad = int(std::ceil(sigma * 3)) + 1;
  int w = int(std::ceil(width)) + 2 * pad;
  int h = int(std::ceil(height)) + 2 * pad;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, pad, pad);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (sigma > 0) {
    blurAlphaMask(cairo_image_surface_get_data(surface), w, h,
                  cairo_image_surface_get_stride(surface), sigma);
  }
  cairo_surface_mark_dirty(surface);
  return {surface, pad};
}

}  // namespace ui
