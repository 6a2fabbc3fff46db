#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// Threads that draw parts of one frame beside the thread that asks for it: `run` hands out the
// parts, takes its own share, and returns once every part is drawn. A thread that wakes late
// finds nothing left and goes back to sleep, so a busy machine costs the frame no waiting on it.
class RasterThreads {
 public:
  // `helpers` threads beside the caller's (none: the caller draws every part).
  explicit RasterThreads(int helpers);
  ~RasterThreads();
  RasterThreads(const RasterThreads&) = delete;
  RasterThreads& operator=(const RasterThreads&) = delete;

  // How many threads draw a frame, the caller's included.
  int threads() const { return int(helpers_.size()) + 1; }
  // Runs `part(i)` for every i in [0, parts), each once, on any of the threads; rethrows the first
  // exception a part threw once all are done.
  void run(int parts, const std::function<void(int)>& part);

 private:
  void serve();
  // Runs the parts left of the current job; `lock` is held on entry and on return.
  void drainParts(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  const std::function<void(int)>* part_ = nullptr;
  int parts_ = 0;
  int next_ = 0;
  int finished_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> helpers_;
};

// Marks the calling thread as drawing beside others for its lifetime: the raster caches then
// hand it views of their shared surfaces of its own (see viewOfShared).
class ConcurrentDrawing {
 public:
  ConcurrentDrawing();
  ~ConcurrentDrawing();
  ConcurrentDrawing(const ConcurrentDrawing&) = delete;
  ConcurrentDrawing& operator=(const ConcurrentDrawing&) = delete;

 private:
  bool was_;
};
bool drawsConcurrently();

// A new image surface over the pixels of `shared` (an image surface that is no longer drawn
// into, flushed), holding a reference to it. Cairo surfaces are not to be used by two threads at
// once, even only read from; a view per thread shares the pixels alone. The caller destroys the
// view.
cairo_surface_t* viewOfShared(cairo_surface_t* shared);

}  // namespace ui
