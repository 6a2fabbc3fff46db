#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/box/box_frame.h"
#include "platform/box/box_value.h"

namespace ui {
class TaskRunner;
}

namespace platform {

// The files of one box (data, compaction and lock file) and the worker thread that does all of
// their I/O, one job after another in the order queued. The methods below `run` are the jobs'
// building blocks and are called on the worker thread only.
class BoxFile {
 public:
  static constexpr const char* kDataExtension = ".hive";
  static constexpr const char* kCompactionExtension = ".hivec";
  static constexpr const char* kLockExtension = ".lock";
  // Compaction once more than this many frames are superseded...
  static constexpr std::size_t kCompactionMinSuperseded = 60;
  // ...and superseded frames per live key exceed this ratio.
  static constexpr double kCompactionRatio = 0.15;

  // What opening found: the whole data file, and whether it came from a compaction file.
  struct Opened {
    std::vector<std::uint8_t> bytes;
    bool restoredFromCompaction = false;
  };

  BoxFile(ui::TaskRunner& runner, std::filesystem::path folder, std::string lowerName);
  // Lets the queued jobs finish, then closes the files (releasing the lock).
  ~BoxFile();
  BoxFile(const BoxFile&) = delete;
  BoxFile& operator=(const BoxFile&) = delete;

  // Runs `work` on the worker thread, then `done` on the runner's thread with its failure (null
  // on success).
  void run(std::function<void()> work, std::function<void(std::exception_ptr)> done);

  // Takes the lock, chooses the data file (restoring or dropping a compaction file), opens the
  // read and append handles and reads the whole data file.
  Opened open();
  // Cuts the data file at the first damaged frame, if any, and records the intact frames.
  void finishOpen(std::optional<std::size_t> damagedAt, const std::vector<FrameLocation>& frames);
  // Appends one encoded frame in a single write. On failure the append position moves back to
  // the end of the last good frame and the failure is thrown.
  void append(const BoxKey& key, const std::vector<std::uint8_t>& frame);
  // Compacts when enough frames are superseded; throws the compaction's failure.
  void compactIfNeeded();
  void close();

  std::size_t supersededCount() const { return superseded_; }
  std::filesystem::path dataPath() const;
  std::filesystem::path compactionPath() const;
  std::filesystem::path lockPath() const;

 private:
  struct Location {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  void loop();
  void compact();
  void openHandles();
  void closeHandles();

  ui::TaskRunner& runner_;
  std::filesystem::path folder_;
  std::string name_;

  // Worker-thread state.
  int readFd_ = -1;
  int appendFd_ = -1;
  int lockFd_ = -1;
  std::size_t appendOffset_ = 0;
  std::map<BoxKey, Location> live_;
  std::size_t superseded_ = 0;
  bool compactionFailed_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;  // guarded by mutex_
  bool stopping_ = false;                   // guarded by mutex_
  std::thread worker_;
};

}  // namespace platform
