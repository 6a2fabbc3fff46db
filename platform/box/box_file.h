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
// their I/O, one job after another in the order queued. The worker takes everything queued at
// once: consecutive appends go to the file in one write call (each frame whole, in call order),
// and the completions of the whole batch reach the runner's thread as one task, in call order.
// The methods below `queueAppend` are building blocks of jobs and run on the worker thread only.
class BoxFile {
 public:
  static constexpr const char* kDataExtension = ".hive";
  static constexpr const char* kCompactionExtension = ".hivec";
  static constexpr const char* kLockExtension = ".lock";
  // Compaction once more than this many entries are superseded (each put over a live key and
  // each deletion counts one)...
  static constexpr std::size_t kCompactionMinSuperseded = 60;
  // ...and superseded entries per live key exceed this ratio.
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

  // What becomes of one queued append: `written` tells whether its frame reached the file;
  // `error` is the failure of the write, or of the compaction the frame triggered.
  using AppendDone = std::function<void(std::exception_ptr error, bool written)>;
  // Queues the append of one encoded frame for `key`, then the compaction check after it.
  void queueAppend(BoxKey key, std::vector<std::uint8_t> frame, AppendDone done);

  // Takes the lock, chooses the data file (restoring or dropping a compaction file), opens the
  // read and append handles and reads the whole data file.
  Opened open();
  // Cuts the data file at the first damaged frame, if any, and records the intact frames.
  void finishOpen(std::optional<std::size_t> damagedAt, const std::vector<FrameLocation>& frames);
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
  // A queued job: an append (done set in appendDone) or any other work (work and done).
  struct Job {
    BoxKey key;
    std::vector<std::uint8_t> frame;
    AppendDone appendDone;
    std::function<void()> work;
    std::function<void(std::exception_ptr)> done;
  };
  // A job's outcome, delivered on the runner's thread.
  struct Completion {
    Job* job;
    std::exception_ptr error;
    bool written = false;
  };
  void loop();
  // Appends jobs[first] and the appends after it, up to the first that calls for a compaction
  // (included) or the end of the run, in one write; then compacts if called for. Returns the
  // index after the last job taken.
  std::size_t appendRun(std::deque<Job>& jobs, std::size_t first,
                        std::vector<Completion>& completions);
  bool wantsCompaction(std::size_t superseded, std::size_t live) const;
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
  std::vector<std::uint8_t> writeBuffer_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;   // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  std::thread worker_;
};

}  // namespace platform
