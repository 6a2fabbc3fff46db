#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/image_codec.h"
#include "ui/async/future.h"

namespace platform {

// Encoded image bytes shared with a worker without copying.
using ImageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Decodes images on a small pool of worker threads and completes the futures on the UI thread.
// Destroying the decoder drops the jobs that have not started (their futures never complete)
// and waits for the running ones; it must go before its runner.
class ImageDecoder {
 public:
  explicit ImageDecoder(ui::TaskRunner& runner, int threadCount = 2, ImageLimits limits = {});
  ~ImageDecoder();
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  // Decodes `bytes` fitted to `target`; fails with MediaError on bad data.
  ui::Future<ui::ImagePtr> decode(ImageBytes bytes, TargetSize target = {});
  // Reads and decodes the file at `path` on a worker; a missing or oversized file is a
  // MediaError too.
  ui::Future<ui::ImagePtr> decodeFile(std::string path, TargetSize target = {});

  // The largest file decodeFile reads.
  static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

 private:
  using Job = std::function<ui::ImagePtr()>;
  ui::Future<ui::ImagePtr> enqueue(Job job);
  void workerLoop();

  ui::TaskRunner& runner_;
  ImageLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<Job, ui::Promise<ui::ImagePtr>>> jobs_;  // guarded by mutex_
  bool stopping_ = false;                                       // guarded by mutex_
  std::vector<std::thread> workers_;
};

}  // namespace platform
