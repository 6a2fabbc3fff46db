#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace ui {

// A map whose entries each weigh some bytes, kept within a byte budget: an insertion that goes
// over the budget drops the least recently used entries first (never the one just inserted, so
// one entry larger than the whole budget still works until the next insertion). Lookups count as
// uses. `onEvict` hears of every entry the budget drops (not of erase() or clear()).
template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
 public:
  using EvictCallback = std::function<void(const Key&, Value&)>;

  explicit LruCache(std::size_t budgetBytes, EvictCallback onEvict = {})
      : budget_(budgetBytes), onEvict_(std::move(onEvict)) {}
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // The value under `key`, marked as just used; null when absent.
  Value* find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->value;
  }
  bool contains(const Key& key) const { return index_.count(key) != 0; }

  // Stores `value` under `key` (replacing an entry there), then trims to the budget.
  Value& insert(const Key& key, Value value, std::size_t bytes) {
    erase(key);
    entries_.push_front(Entry{key, std::move(value), bytes});
    index_[key] = entries_.begin();
    bytes_ += bytes;
    trim(1);
    return entries_.front().value;
  }

  // Marks `key` as just used; false when absent.
  bool touch(const Key& key) { return find(key) != nullptr; }

  // Changes the weight of an entry already stored (and trims).
  void resize(const Key& key, std::size_t bytes) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    bytes_ = bytes_ - it->second->bytes + bytes;
    it->second->bytes = bytes;
    trim(0);
  }

  bool erase(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    bytes_ -= it->second->bytes;
    entries_.erase(it->second);
    index_.erase(it);
    return true;
  }

  void clear() {
    index_.clear();
    entries_.clear();
    bytes_ = 0;
  }

  // Drops least recently used entries until `bytes` more fit within the budget (every entry when
  // `bytes` alone is over it), so what they held can go to what is stored next.
  void makeRoom(std::size_t bytes) {
    while (bytes_ + bytes > budget_ && !entries_.empty()) dropLeastRecent();
  }

  std::size_t budget() const { return budget_; }
  // A smaller budget drops entries at once.
  void setBudget(std::size_t bytes) {
    budget_ = bytes;
    trim(0);
  }
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Key key;
    Value value;
    std::size_t bytes;
  };

  // Drops least recently used entries while over budget, sparing the `keep` most recent ones.
  void trim(std::size_t keep) {
    while (bytes_ > budget_ && entries_.size() > keep) dropLeastRecent();
  }

  void dropLeastRecent() {
    Entry victim = std::move(entries_.back());
    index_.erase(victim.key);
    entries_.pop_back();
    bytes_ -= victim.bytes;
    if (onEvict_) onEvict_(victim.key, victim.value);
  }

  std::size_t budget_;
  EvictCallback onEvict_;
  std::list<Entry> entries_;
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
  std::size_t bytes_ = 0;
};

}  // namespace ui
