/*
 * Decodes images on worker threads and hands each result back through a promise completed on the
 * runner's thread. decode and decodeFile wrap the work in a job that captures the bytes or path,
 * the target and a copy of the limits. enqueue pairs the job with a fresh promise, queues it under
 * the mutex and wakes one worker. Each worker takes jobs in order, runs them outside the lock, and
 * posts the image or the caught exception back to the runner. The destructor sets the stop flag,
 * empties the queue and joins the workers.
 */
#include "platform/media/image_decoder.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/media/media_error.h"

namespace platform {
namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::error_code error;
  // The error_code form reports a missing file instead of throwing, and the size is checked before
  // any memory is taken for it.
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw MediaError("Image file not found: " + path);
  if (size > ImageDecoder::kMaxFileBytes) throw MediaError("Image file too large: " + path);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(size);
  // A file that shrank after its size was read fails the read and becomes a MediaError.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw MediaError("Image file could not be read: " + path);
  }
  return bytes;
}

}  // namespace

ImageDecoder::ImageDecoder(ui::TaskRunner& runner, int threadCount, ImageLimits limits)
    : runner_(runner), limits_(limits) {
  // std::max keeps at least one worker, even for a zero or negative count.
  for (int i = 0; i < std::max(1, threadCount); ++i)
    workers_.emplace_back([this] { workerLoop(); });
}

ImageDecoder::~ImageDecoder() {
  // Jobs are moved out under the lock; being declared first, they are destroyed last, after the
  // workers have joined, and their promises never complete.
  decltype(jobs_) dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

ui::Future<ui::ImagePtr> ImageDecoder::decode(ImageBytes bytes, TargetSize target) {
  return enqueue([bytes = std::move(bytes), target, limits = limits_] {
    if (!bytes) throw MediaError("No image data");
    return decodeImage(*bytes, target, limits);
  });
}

ui::Future<ui::ImagePtr> ImageDecoder::decodeFile(std::string path, TargetSize target) {
  return enqueue([path = std::move(path), target, limits = limits_] {
    return decodeImage(readFile(path), target, limits);
  });
}

ui::Future<ui::ImagePtr> ImageDecoder::enqueue(Job job) {
  ui::Promise<ui::ImagePtr> promise(runner_);
  auto future = promise.future();
  {
    std::lock_guard lock(mutex_);
    jobs_.emplace_back(std::move(job), std::move(promise));
  }
  wake_.notify_one();
  return future;
}

void ImageDecoder::workerLoop() {
  for (;;) {
    // Built from the queue: a promise cannot be default-made off the UI thread.
    std::optional<std::pair<Job, ui::Promise<ui::ImagePtr>>> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over a non-empty queue.
      if (stopping_) return;
      job.emplace(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    ui::ImagePtr image;
    std::exception_ptr error;
    try {
      // Any exception is caught so that it fails the future instead of ending the worker thread.
      image = job->first();
    } catch (...) {
      error = std::current_exception();
    }
    // The promise travels with the task, so it is completed and released on the UI thread.
    runner_.post([promise = std::move(job->second), image = std::move(image), error] {
      if (error) {
        promise.setError(error);
      } else {
        promise.setValue(image);
      }
    });
  }
}

}  // namespace platform
