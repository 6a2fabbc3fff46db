#include "platform/box/box_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "platform/paths/private_directories.h"
#include "ui/async/task_runner.h"

namespace platform {
namespace {

// Files of the box hold the host's credentials: readable and writable by the owner only.
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

[[noreturn]] void throwErrno(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

int openOrThrow(const std::filesystem::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) throwErrno("Cannot open " + path.filename().string());
  return fd;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Takes an exclusive lock over the whole of the open file `fd`, or closes it and throws.
//
// Other programs that use the box format lock a box with a POSIX record lock (fcntl F_SETLK),
// which is owned by their process. The lock taken here is an open file description lock: it
// conflicts with those record locks both ways, and also with another such lock of this process,
// so two stores exclude each other even in one process. Unlike a record lock of our own, it is
// not dropped when this process closes some other handle on the file (a refused second opener
// does). A refusal reads EWOULDBLOCK, whichever of EAGAIN or EACCES the system gave.
void lockWholeFile(int& fd, const std::filesystem::path& path) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long the file grows
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return;
  int error = errno == EACCES ? EWOULDBLOCK : errno;
  closeFd(fd);
  throwErrno("Cannot lock " + path.filename().string(), error);
}

// Writes all of `data`, continuing after a partial write.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

BoxFile::BoxFile(ui::TaskRunner& runner, std::filesystem::path folder, std::string lowerName)
    : runner_(runner), folder_(std::move(folder)), name_(std::move(lowerName)) {
  worker_ = std::thread([this] { loop(); });
}

BoxFile::~BoxFile() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  close();
}

std::filesystem::path BoxFile::dataPath() const { return folder_ / (name_ + kDataExtension); }
std::filesystem::path BoxFile::compactionPath() const {
  return folder_ / (name_ + kCompactionExtension);
}
std::filesystem::path BoxFile::lockPath() const { return folder_ / (name_ + kLockExtension); }

void BoxFile::run(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{.work = std::move(work), .done = std::move(done)});
  }
  wake_.notify_one();
}

void BoxFile::queueAppend(BoxKey key, std::vector<std::uint8_t> frame, AppendDone done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(
        Job{.key = std::move(key), .frame = std::move(frame), .appendDone = std::move(done)});
  }
  wake_.notify_one();
}

void BoxFile::loop() {
  for (;;) {
    auto jobs = std::make_shared<std::deque<Job>>();
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything queued has run
      jobs->swap(jobs_);
    }
    auto completions = std::make_shared<std::vector<Completion>>();
    completions->reserve(jobs->size());
    for (std::size_t i = 0; i < jobs->size();) {
      Job& job = (*jobs)[i];
      if (job.appendDone) {
        i = appendRun(*jobs, i, *completions);
        continue;
      }
      std::exception_ptr error;
      try {
        job.work();
      } catch (...) {
        error = std::current_exception();
      }
      completions->push_back({&job, error});
      ++i;
    }
    // The jobs' callbacks may hold the last reference to the box that owns this file: they must
    // be let go on the runner's thread, never here (a worker cannot join itself).
    runner_.post([jobs = std::move(jobs), completions = std::move(completions)] {
      for (Completion& c : *completions) {
        if (c.job->appendDone) {
          c.job->appendDone(c.error, c.written);
        } else {
          c.job->done(c.error);
        }
      }
    });
  }
}

BoxFile::Opened BoxFile::open() {
  Opened opened;
  // 1. The home folder, with its parents (owner-only where made here).
  createPrivateDirectories(folder_);

  // 2. The lock first: a second opener must not touch the files of a box that is in use.
  lockFd_ = openOrThrow(lockPath(), O_WRONLY | O_CREAT | O_TRUNC);
  lockWholeFile(lockFd_, lockPath());

  // 3. Choose the data file.
  std::error_code ec;
  if (std::filesystem::exists(dataPath())) {
    std::filesystem::remove(compactionPath(), ec);
  } else if (std::filesystem::exists(compactionPath())) {
    opened.restoredFromCompaction = true;
    std::filesystem::rename(compactionPath(), dataPath());
  } else {
    int fd = openOrThrow(dataPath(), O_WRONLY | O_CREAT);
    closeFd(fd);
  }

  // 4. The read handle and the append handle, positioned at the end.
  openHandles();

  // 5. The whole file.
  opened.bytes.resize(appendOffset_);
  std::size_t done = 0;
  while (done < opened.bytes.size()) {
    ssize_t n = ::pread(readFd_, opened.bytes.data() + done, opened.bytes.size() - done,
                        static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwErrno("Cannot read " + dataPath().filename().string());
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  opened.bytes.resize(done);
  return opened;
}

void BoxFile::openHandles() {
  readFd_ = openOrThrow(dataPath(), O_RDONLY);
  appendFd_ = openOrThrow(dataPath(), O_WRONLY);
  off_t end = ::lseek(appendFd_, 0, SEEK_END);
  if (end < 0) throwErrno("Cannot seek in " + dataPath().filename().string());
  appendOffset_ = static_cast<std::size_t>(end);
}

void BoxFile::closeHandles() {
  closeFd(readFd_);
  closeFd(appendFd_);
}

void BoxFile::finishOpen(std::optional<std::size_t> damagedAt,
                         const std::vector<FrameLocation>& frames) {
  if (damagedAt) {
    if (::ftruncate(appendFd_, static_cast<off_t>(*damagedAt)) != 0 ||
        ::lseek(appendFd_, static_cast<off_t>(*damagedAt), SEEK_SET) < 0) {
      throwErrno("Cannot truncate " + dataPath().filename().string());
    }
    appendOffset_ = *damagedAt;
  }
  // A put over a live key supersedes one frame. A deletion counts once, whether or not its key
  // was live: the frame it removes and the deletion itself go together at the next compaction,
  // as one deleted entry.
  for (const FrameLocation& frame : frames) {
    auto it = live_.find(frame.key);
    if (frame.valueLength == 0) {
      if (it != live_.end()) live_.erase(it);
      ++superseded_;
    } else if (it != live_.end()) {
      it->second = {frame.offset, frame.length};
      ++superseded_;
    } else {
      live_.emplace(frame.key, Location{frame.offset, frame.length});
    }
  }
}

bool BoxFile::wantsCompaction(std::size_t superseded, std::size_t live) const {
  if (compactionFailed_ || superseded <= kCompactionMinSuperseded) return false;
  return live == 0 ||
         static_cast<double>(superseded) / static_cast<double>(live) > kCompactionRatio;
}

std::size_t BoxFile::appendRun(std::deque<Job>& jobs, std::size_t first,
                               std::vector<Completion>& completions) {
  // 1. Take the appends that follow, up to the first one after which the file wants compacting.
  //    The counts are worked out ahead; the index changes only once the bytes are on file.
  constexpr std::size_t kMaxRunBytes = 1 << 20;
  std::size_t end = first;
  std::size_t bytes = 0;
  while (end < jobs.size() && jobs[end].appendDone &&
         (end == first || bytes + jobs[end].frame.size() <= kMaxRunBytes)) {
    bytes += jobs[end++].frame.size();
  }
  // Puts never remove keys, so at most every frame of the run supersedes one and the live count
  // does not fall: when even that cannot call for a compaction, the whole run goes in one write.
  bool compactAfter = false;
  if (wantsCompaction(superseded_ + (end - first), live_.size())) {
    std::size_t superseded = superseded_;
    std::size_t live = live_.size();
    std::set<BoxKey> newKeys;
    bytes = 0;
    for (end = first; end < jobs.size() && jobs[end].appendDone && !compactAfter; ++end) {
      if (end > first && bytes + jobs[end].frame.size() > kMaxRunBytes) break;
      const Job& job = jobs[end];
      if (live_.contains(job.key) || !newKeys.insert(job.key).second) {
        ++superseded;
      } else {
        ++live;
      }
      bytes += job.frame.size();
      compactAfter = wantsCompaction(superseded, live);
    }
  }

  // 2. One write of the frames, back to back. On failure the append position moves back to the
  //    end of the last good frame (the next write overwrites whatever this one left) and every
  //    frame of the run fails.
  std::exception_ptr error;
  if (appendFd_ < 0) {
    error = std::make_exception_ptr(BoxError("Box has already been closed."));
  } else {
    writeBuffer_.clear();
    writeBuffer_.reserve(bytes);
    for (std::size_t i = first; i < end; ++i) {
      writeBuffer_.insert(writeBuffer_.end(), jobs[i].frame.begin(), jobs[i].frame.end());
    }
    ssize_t n;
    do {
      n = ::write(appendFd_, writeBuffer_.data(), writeBuffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(writeBuffer_.size())) {
      int code = n < 0 ? errno : EIO;
      ::lseek(appendFd_, static_cast<off_t>(appendOffset_), SEEK_SET);
      try {
        throwErrno("Cannot write to " + dataPath().filename().string(), code);
      } catch (...) {
        error = std::current_exception();
      }
    }
  }
  if (error) {
    for (std::size_t i = first; i < end; ++i) completions.push_back({&jobs[i], error, false});
    return end;
  }

  // 3. The frames are on file: enter them in the index.
  for (std::size_t i = first; i < end; ++i) {
    auto [it, added] = live_.try_emplace(jobs[i].key);
    if (!added) ++superseded_;
    it->second = {appendOffset_, jobs[i].frame.size()};
    appendOffset_ += jobs[i].frame.size();
    completions.push_back({&jobs[i], nullptr, true});
  }

  // 4. Compact if the last frame called for it; its append reports a failed compaction.
  if (compactAfter) {
    try {
      compact();
    } catch (...) {
      compactionFailed_ = true;  // tried once per process; the next open drops the leftover
      completions.back().error = std::current_exception();
    }
  }
  return end;
}

void BoxFile::compact() {
  // 1. Copy the live frames, in file order, into the compaction file.
  std::vector<std::pair<std::size_t, Location*>> order;
  for (auto& [key, location] : live_) order.emplace_back(location.offset, &location);
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  int out = openOrThrow(compactionPath(), O_WRONLY | O_CREAT | O_TRUNC);
  std::vector<std::size_t> newOffsets;
  std::size_t written = 0;
  std::vector<std::uint8_t> buffer;
  for (const auto& [offset, location] : order) {
    buffer.resize(location->length);
    std::size_t got = 0;
    while (got < buffer.size()) {
      ssize_t n = ::pread(readFd_, buffer.data() + got, buffer.size() - got,
                          static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != buffer.size()) {
      closeFd(out);
      throw BoxError("Could not compact box: Unexpected EOF.");
    }
    if (!writeAll(out, buffer.data(), buffer.size())) {
      int error = errno;
      closeFd(out);
      throwErrno("Cannot write " + compactionPath().filename().string(), error);
    }
    newOffsets.push_back(written);
    written += buffer.size();
  }

  // 2. Make it durable, then swap it in for the data file and reopen the handles.
  if (::fsync(out) != 0) {
    int error = errno;
    closeFd(out);
    throwErrno("Cannot flush " + compactionPath().filename().string(), error);
  }
  closeFd(out);
  closeHandles();
  std::error_code ec;
  std::filesystem::rename(compactionPath(), dataPath(), ec);
  openHandles();
  if (ec) throw std::system_error(ec, "Cannot replace " + dataPath().filename().string());

  // 3. The live frames now sit back to back from the start.
  for (std::size_t i = 0; i < order.size(); ++i) order[i].second->offset = newOffsets[i];
  superseded_ = 0;
}

void BoxFile::close() {
  closeHandles();
  closeFd(lockFd_);
}

}  // namespace platform
