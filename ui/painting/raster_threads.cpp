/*
 * Runs the parts of one job on a few helper threads and the calling thread together, all
 * coordinated under one mutex. `run` publishes the job and wakes the helpers. Every thread then
 * claims part indices from `next_` in `drainParts`, and the thread that finishes the last part
 * wakes the caller. The file also keeps a thread-local flag that marks threads drawing
 * concurrently. It also makes per-thread image surfaces that read a shared surface's pixels.
 */
#include "ui/painting/raster_threads.h"

#include <cairo.h>

#include <utility>

namespace ui {

RasterThreads::RasterThreads(int helpers) {
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { serve(); });
}

RasterThreads::~RasterThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void RasterThreads::run(int parts, const std::function<void(int)>& part) {
  if (parts <= 0) return;
  std::unique_lock lock(mutex_);
  part_ = &part;
  parts_ = parts;
  next_ = 0;
  finished_ = 0;
  error_ = nullptr;
  // With a single part the caller takes it itself, so no helper is woken for nothing.
  if (parts > 1) work_.notify_all();
  drainParts(lock);
  // The caller may run out of parts to claim while helpers still run theirs; this waits for those,
  // and clearing `part_` afterwards leaves a late-woken helper nothing to find.
  done_.wait(lock, [this] { return finished_ == parts_; });
  part_ = nullptr;
  if (std::exception_ptr error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
}

void RasterThreads::drainParts(std::unique_lock<std::mutex>& lock) {
  while (part_ && next_ < parts_) {
    const int i = next_++;
    const std::function<void(int)>& part = *part_;
    // The lock is dropped while a part runs so other threads can claim indices; `part` stays valid
    // because `run` does not return until `finished_` reaches `parts_`.
    lock.unlock();
    std::exception_ptr error;
    try {
      part(i);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    // Only the first exception is kept; later ones are dropped.
    if (error && !error_) error_ = error;
    if (++finished_ == parts_) done_.notify_all();
  }
}

void RasterThreads::serve() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    drainParts(lock);
    work_.wait(lock, [this] { return stopping_ || (part_ && next_ < parts_); });
  }
}

namespace {
thread_local bool tConcurrent = false;
const cairo_user_data_key_t kSharedKey{};
}  // namespace

// The previous flag is saved so nested scopes restore it rather than clearing it.
ConcurrentDrawing::ConcurrentDrawing() : was_(tConcurrent) { tConcurrent = true; }
ConcurrentDrawing::~ConcurrentDrawing() { tConcurrent = was_; }
bool drawsConcurrently() { return tConcurrent; }

cairo_surface_t* viewOfShared(cairo_surface_t* shared) {
  cairo_surface_t* view = cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(shared), cairo_image_surface_get_format(shared),
      cairo_image_surface_get_width(shared), cairo_image_surface_get_height(shared),
      cairo_image_surface_get_stride(shared));
  // The view holds a reference to `shared`, released by this destructor when the view is
  // destroyed, so the pixels outlive every view over them.
  cairo_surface_set_user_data(view, &kSharedKey, cairo_surface_reference(shared), [](void* s) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(s));
  });
  return view;
}

}  // namespace ui
