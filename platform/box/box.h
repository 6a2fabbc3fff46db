#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/box/box_value.h"
#include "platform/box/type_adapter.h"
#include "ui/async/future.h"

namespace platform {

class BoxFile;

// An open box: its values in memory by key, and its data file, to which every put appends one
// frame. Lives on the UI thread; the file work runs on the box's worker thread, in call order.
class Box : public std::enable_shared_from_this<Box> {
 public:
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // The box name in lower case.
  const std::string& name() const { return name_; }
  bool isOpen() const { return open_; }

  // Stores `value` under `key` at once in memory and queues the append of its frame. The future
  // completes once the frame is written (and any compaction it triggered has finished) or fails
  // with the store's error; a failed write brings back the last value that reached the file.
  ui::Future<void> put(BoxKey key, BoxValue value);
  // Stores a record of a registered adapter's type.
  template <class T>
  requires(!std::is_convertible_v<T, BoxValue>) ui::Future<void> put(BoxKey key, T record);

  // The value under `key`, or null.
  const BoxValue* get(const BoxKey& key) const;
  // The record of type T under `key`, or nothing when absent or of another type.
  template <class T>
  std::optional<T> getRecord(const BoxKey& key) const;
  bool containsKey(const BoxKey& key) const { return values_.contains(key); }
  std::size_t length() const { return values_.size(); }

 private:
  friend class BoxStore;
  // A key's value as shown, and the last value of it known to be on file (null while none is).
  // Values are shared, not copied, between the two and the pending write.
  struct Entry {
    std::shared_ptr<const BoxValue> value;
    std::shared_ptr<const BoxValue> committed;
    std::uint64_t generation = 0;
  };
  Box(std::string name, ui::TaskRunner& runner, std::shared_ptr<AdapterRegistry> adapters,
      std::unique_ptr<BoxFile> file);
  ui::Future<void> failed(std::exception_ptr error);
  // Takes note of a put's outcome: a written value is on file; a failed one is undone.
  void settle(const BoxKey& key, std::shared_ptr<const BoxValue> value, std::uint64_t generation,
              bool written);

  std::string name_;
  ui::TaskRunner& runner_;
  std::shared_ptr<AdapterRegistry> adapters_;
  std::unique_ptr<BoxFile> file_;
  std::map<BoxKey, Entry> values_;
  std::uint64_t nextGeneration_ = 0;
  bool open_ = false;
};

template <class T>
requires(!std::is_convertible_v<T, BoxValue>) ui::Future<void> Box::put(BoxKey key, T record) {
  const TypeAdapterBase* adapter = adapters_->byType(typeid(T));
  if (!adapter) {
    return failed(std::make_exception_ptr(BoxError(std::string("Cannot write, unknown type: ") +
                                                   typeid(T).name() +
                                                   ". Did you forget to register an adapter?")));
  }
  return put(std::move(key), BoxValue(BoxRecord{adapter->typeId(), std::move(record)}));
}

template <class T>
std::optional<T> Box::getRecord(const BoxKey& key) const {
  const BoxValue* value = get(key);
  const BoxRecord* record = value ? value->getIf<BoxRecord>() : nullptr;
  if (!record) return std::nullopt;
  const T* typed = std::any_cast<T>(&record->value);
  return typed ? std::optional<T>(*typed) : std::nullopt;
}

}  // namespace platform
