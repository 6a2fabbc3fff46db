/*
 * Caches image decode futures, keyed by source and fitted size, with least-recently-used eviction
 * within a byte budget. State lives behind a shared_ptr and pairs a hash map of entries with a
 * list of keys in recency order. Each entry keeps its own list iterator, so touching and erasing
 * need no search. Completion callbacks hold only a weak_ptr, so a cache destroyed mid-decode is
 * left alone. A generation number lets a callback ignore an entry that was evicted and re-added
 * under the same key. Only finished entries count toward the byte total, and trimming runs when a
 * decode finishes or the budget changes.
 */
#include "platform/media/image_cache.h"

#include <algorithm>

namespace platform {
namespace {

struct KeyHash {
  std::size_t operator()(const ImageCacheKey& key) const {
    std::size_t h = std::hash<std::string>()(key.source);
    // Width fills the upper 32 bits and height the lower. This is mixed into the source hash with
    // the golden-ratio constant.
    h ^= std::hash<long long>()((static_cast<long long>(key.size.width) << 32) ^
                                static_cast<unsigned>(key.size.height)) +
         0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

}  // namespace

struct ImageCache::State {
  struct Entry {
    ui::Future<ui::ImagePtr> future;
    std::size_t bytes = 0;  // 0 while decoding
    std::list<ImageCacheKey>::iterator recency;
    std::uint64_t generation = 0;  // tells a replaced entry from the one a callback was for
  };

  void touch(Entry& entry) { recency.splice(recency.begin(), recency, entry.recency); }

  void erase(std::unordered_map<ImageCacheKey, Entry, KeyHash>::iterator it) {
    bytes -= it->second.bytes;
    recency.erase(it->second.recency);
    entries.erase(it);
  }

  // Drops the least recently used finished images until the budget holds.
  void trim() {
    // The walk runs from least recent toward most recent. `next` is saved before erasing, because
    // erasing invalidates `it`. Running decodes are skipped, so if only they remain the total can
    // stay over budget.
    for (auto it = recency.end(); bytes > maxBytes && it != recency.begin();) {
      --it;
      auto entry = entries.find(*it);
      if (entry->second.bytes == 0) continue;  // still decoding
      auto next = it;
      ++next;
      erase(entry);
      it = next;
    }
  }

  std::size_t maxBytes;
  std::size_t bytes = 0;
  std::uint64_t nextGeneration = 1;
  std::unordered_map<ImageCacheKey, Entry, KeyHash> entries;
  std::list<ImageCacheKey> recency;  // most recent first
};

std::size_t ImageCache::budgetForSurface(int width, int height) {
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height));
  // At 4 bytes per pixel, 1920x1080 gives 16,588,800 bytes. 800x600 gives 3,840,000, so kMinBytes
  // applies instead. Negative sides count as 0.
  return std::max(kMinBytes, 2 * pixels * 4);
}

ImageCache::ImageCache(std::size_t maxBytes) : state_(std::make_shared<State>()) {
  state_->maxBytes = maxBytes;
}

ImageCache::~ImageCache() = default;

ui::Future<ui::ImagePtr> ImageCache::get(const ImageCacheKey& key,
                                         const std::function<ui::Future<ui::ImagePtr>()>& decode) {
  auto& state = *state_;
  if (auto it = state.entries.find(key); it != state.entries.end()) {
    state.touch(it->second);
    return it->second.future;
  }
  // decode runs only on a miss. The entry starts with 0 bytes, so trim leaves it alone until the
  // decode finishes.
  auto future = decode();
  state.recency.push_front(key);
  const auto generation = state.nextGeneration++;
  state.entries.emplace(key, State::Entry{future, 0, state.recency.begin(), generation});
  std::weak_ptr<State> weak = state_;
  future.onComplete([weak, key, generation](const ui::Future<ui::ImagePtr>& done) {
    auto state = weak.lock();
    if (!state) return;
    auto it = state->entries.find(key);
    if (it == state->entries.end() || it->second.generation != generation) return;
    // A failed or null decode is forgotten, so the next get calls decode again.
    if (done.hasError() || !done.get()) {
      state->erase(it);
      return;
    }
    // The minimum of 1 keeps a finished empty image from looking like a running decode.
    it->second.bytes = std::max<std::size_t>(1, done.get()->byteSize());
    state->bytes += it->second.bytes;
    // trim can drop this very entry if no older finished entries cover the excess.
    state->trim();
  });
  return future;
}

bool ImageCache::contains(const ImageCacheKey& key) const { return state_->entries.count(key) > 0; }

void ImageCache::evict(const ImageCacheKey& key) {
  if (auto it = state_->entries.find(key); it != state_->entries.end()) state_->erase(it);
}

// Callbacks still pending afterwards find no entry and do nothing.
void ImageCache::clear() {
  state_->entries.clear();
  state_->recency.clear();
  state_->bytes = 0;
}

std::size_t ImageCache::entryCount() const { return state_->entries.size(); }

std::size_t ImageCache::byteSize() const { return state_->bytes; }

std::size_t ImageCache::maxBytes() const { return state_->maxBytes; }

void ImageCache::setMaxBytes(std::size_t maxBytes) {
  // Lowering the budget evicts at once. Raising it frees nothing.
  state_->maxBytes = maxBytes;
  state_->trim();
}

}  // namespace platform
