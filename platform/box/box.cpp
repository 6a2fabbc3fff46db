#include "platform/box/box.h"

#include <utility>

#include "platform/box/box_file.h"
#include "platform/box/box_frame.h"

namespace platform {

Box::Box(std::string name, ui::TaskRunner& runner, std::shared_ptr<AdapterRegistry> adapters,
         std::unique_ptr<BoxFile> file)
    : name_(std::move(name)),
      runner_(runner),
      adapters_(std::move(adapters)),
      file_(std::move(file)) {}

Box::~Box() = default;

ui::Future<void> Box::failed(std::exception_ptr error) {
  ui::Promise<void> promise(runner_);
  promise.setError(std::move(error));
  return promise.future();
}

const BoxValue* Box::get(const BoxKey& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : it->second.value.get();
}

void Box::settle(const BoxKey& key, std::shared_ptr<const BoxValue> value,
                 std::uint64_t generation, bool written) {
  // Writes settle in call order, so a written value is the latest one on file.
  auto it = values_.find(key);
  if (it == values_.end()) return;
  Entry& entry = it->second;
  if (written) {
    entry.committed = std::move(value);
    return;
  }
  // A failed write: unless a later put has replaced the value since, show the last value that
  // reached the file again.
  if (entry.generation != generation) return;
  if (entry.committed) {
    entry.value = entry.committed;
  } else {
    values_.erase(it);
  }
}

ui::Future<void> Box::put(BoxKey key, BoxValue value) {
  // 1. The box must be open.
  if (!open_) return failed(std::make_exception_ptr(BoxError("Box has already been closed.")));

  // 2. Encode the frame here, where the adapters run.
  std::vector<std::uint8_t> frame;
  try {
    frame = encodeFrame(key, &value, adapters_.get());
  } catch (...) {
    return failed(std::current_exception());
  }

  // 3. The new value is visible at once.
  std::uint64_t generation = ++nextGeneration_;
  auto shared = std::make_shared<const BoxValue>(std::move(value));
  Entry& entry = values_[key];
  entry.value = shared;
  entry.generation = generation;

  // 4. Append (and maybe compact) on the worker, in call order.
  ui::Promise<void> promise(runner_);
  std::weak_ptr<Box> weak = weak_from_this();
  file_->queueAppend(key, std::move(frame),
                     [weak, promise, key, shared = std::move(shared), generation](
                         std::exception_ptr error, bool written) {
                       if (auto box = weak.lock()) box->settle(key, shared, generation, written);
                       if (error) {
                         promise.setError(error);
                       } else {
                         promise.setValue();
                       }
                     });
  return promise.future();
}

}  // namespace platform
