#include "ui/painting/blur.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/foundation/lru_cache.h"
#include "ui/painting/raster_threads.h"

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

// One moving-average pass of width 2r+1 along a line (zero outside). `rounded[sum]` is the
// window's sum divided by its width, rounded (a table: dividing each sample is slow).
void boxLine(std::uint8_t* p, int n, int step, int r, const std::vector<std::uint8_t>& rounded,
             std::vector<int>& scratch) {
  scratch.resize(n);
  for (int i = 0; i < n; ++i) scratch[i] = p[i * step];
  int sum = 0;
  for (int j = 0; j <= std::min(r, n - 1); ++j) sum += scratch[j];
  for (int i = 0; i < n; ++i) {
    p[i * step] = rounded[std::size_t(sum)];
    int add = i + r + 1;
    int drop = i - r;
    if (add < n) sum += scratch[add];
    if (drop >= 0) sum -= scratch[drop];
  }
}

// A cached mask that owns its surface.
struct OwnedMask {
  explicit OwnedMask(BlurredMask m) : mask(m) {}
  OwnedMask(const OwnedMask&) = delete;
  OwnedMask& operator=(const OwnedMask&) = delete;
  ~OwnedMask() {
    if (mask.surface) cairo_surface_destroy(mask.surface);
  }
  BlurredMask mask;
};

// A phone surface's quarter until the engine sizes it (see sizeRasterCaches).
constexpr std::size_t kDefaultMaskBudget = std::size_t(1170) * 2532;

// The cache, shared by the threads that draw a frame: entries are held by whoever draws with
// them, so that one dropped from the cache meanwhile stays whole until they are done; a mask one
// thread is making is waited for by the others that want it, rather than made twice.
struct MaskCache {
  std::mutex mutex;
  std::condition_variable made;
  std::unordered_set<std::string> making;
  LruCache<std::string, std::shared_ptr<const OwnedMask>> entries{kDefaultMaskBudget};
};
MaskCache& maskCache() {
  static auto* cache = new MaskCache();
  return *cache;
}

}  // namespace

std::shared_ptr<const BlurredMask> cachedBlurredMask(const std::string& key,
                                                     const std::function<BlurredMask()>& make) {
  MaskCache& cache = maskCache();
  std::shared_ptr<const OwnedMask> owned;
  {
    std::unique_lock lock(cache.mutex);
    cache.made.wait(lock, [&] { return !cache.making.contains(key); });
    if (const auto* found = cache.entries.find(key)) {
      owned = *found;
    } else {
      cache.making.insert(key);
    }
  }
  if (!owned) {
    // Made outside the lock: making a mask may look up others.
    std::shared_ptr<const OwnedMask> made;
    try {
      made = std::make_shared<const OwnedMask>(make());
    } catch (...) {
      std::lock_guard lock(cache.mutex);
      cache.making.erase(key);
      cache.made.notify_all();
      throw;
    }
    const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(made->mask.surface)) *
                              std::size_t(cairo_image_surface_get_height(made->mask.surface));
    std::lock_guard lock(cache.mutex);
    owned = cache.entries.insert(key, made, bytes);
    cache.making.erase(key);
    cache.made.notify_all();
  }
  if (!drawsConcurrently()) return std::shared_ptr<const BlurredMask>(owned, &owned->mask);
  // A view of the mask's own for this thread, which keeps the mask alive.
  cairo_surface_t* view = viewOfShared(owned->mask.surface);
  return std::shared_ptr<const BlurredMask>(new BlurredMask{view, owned->mask.pad},
                                            [](const BlurredMask* m) {
                                              cairo_surface_destroy(m->surface);
                                              delete m;
                                            });
}

std::size_t blurredMaskCacheSize() {
  std::lock_guard lock(maskCache().mutex);
  return maskCache().entries.size();
}
std::size_t blurredMaskCacheBytes() {
  std::lock_guard lock(maskCache().mutex);
  return maskCache().entries.bytes();
}
void setBlurredMaskCacheBudget(std::size_t bytes) {
  std::lock_guard lock(maskCache().mutex);
  maskCache().entries.setBudget(bytes);
}
void clearBlurredMaskCache() {
  std::lock_guard lock(maskCache().mutex);
  maskCache().entries.clear();
}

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
  const int window = 2 * r + 1;
  std::vector<std::uint8_t> rounded(std::size_t(255 * window) + 1);
  for (std::size_t sum = 0; sum < rounded.size(); ++sum) {
    rounded[sum] = std::uint8_t((int(sum) + window / 2) / window);
  }
  std::vector<int> scratch;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) boxLine(pixels + y * stride, width, 1, r, rounded, scratch);
    for (int x = 0; x < width; ++x) boxLine(pixels + x, height, stride, r, rounded, scratch);
  }
}

int blurMargin(double sigma) { return int(std::ceil(std::max(0.0, sigma) * 3)) + 1; }

BlurredMask drawBlurredMask(double width, double height, double sigma,
                            const std::function<void(cairo_t*)>& draw) {
  int pad = blurMargin(sigma);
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
