#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/media/image_codec.h"
#include "ui/async/future.h"

namespace platform {

// Which decoded image an entry holds: its source (a URL, an asset path) and the size it was
// fitted to.
struct ImageCacheKey {
  std::string source;
  TargetSize size;
  bool operator==(const ImageCacheKey&) const = default;
};

// Decoded images by source and size, on the UI thread. A decode that is still running is shared
// by everyone who asks for the same key; a failed one is forgotten so the next request tries
// again. Finished images are kept, least recently used first out, within a byte budget.
class ImageCache {
 public:
  // The least budget, whatever the surface.
  static constexpr std::size_t kMinBytes = 8 * 1024 * 1024;
  // The budget for a surface of `width` x `height` pixels: two surfaces' worth of pixels (a
  // screen full of pictures and as much again scrolled away), at least kMinBytes.
  static std::size_t budgetForSurface(int width, int height);

  explicit ImageCache(std::size_t maxBytes = kMinBytes);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The image for `key`: the cached one, the one being decoded, or a new one from `decode`.
  ui::Future<ui::ImagePtr> get(const ImageCacheKey& key,
                               const std::function<ui::Future<ui::ImagePtr>()>& decode);

  bool contains(const ImageCacheKey& key) const;
  // Forgets one entry; a decode still running for it completes for its waiters only.
  void evict(const ImageCacheKey& key);
  void clear();

  // Entries held, running decodes included, and the bytes of the finished ones.
  std::size_t entryCount() const;
  std::size_t byteSize() const;

  std::size_t maxBytes() const;
  // A new budget; the least recently used images go until it holds.
  void setMaxBytes(std::size_t maxBytes);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
