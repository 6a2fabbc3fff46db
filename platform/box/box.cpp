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
  return it == values_.end() ? nullptr : &it->second.value;
}

void Box::settle(const BoxKey& key, const BoxValue& value, std::uint64_t generation, bool written) {
  if (written) {
    committed_[key] = value;
    return;
  }
  // A failed write: unless a later put has replaced the value since, show the last value that
  // reached the file again.
  auto it = values_.find(key);
  if (it == values_.end() || it->second.generation != generation) return;
  if (auto committed = committed_.find(key); committed != committed_.end()) {
    it->second.value = committed->second;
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
  values_[key] = Entry{value, generation};

  // 4. Append (and maybe compact) on the worker, in call order.
  ui::Promise<void> promise(runner_);
  auto written = std::make_shared<bool>(false);
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(frame));
  BoxFile* file = file_.get();
  std::weak_ptr<Box> weak = weak_from_this();
  file->run(
      [file, key, bytes, written] {
        file->append(key, *bytes);
        *written = true;
        file->compactIfNeeded();
      },
      [weak, promise, key, value = std::move(value), generation,
       written](std::exception_ptr error) {
        if (auto box = weak.lock()) box->settle(key, value, generation, *written);
        if (error) {
          promise.setError(error);
        } else {
          promise.setValue();
        }
      });
  return promise.future();
}

}  // namespace platform
