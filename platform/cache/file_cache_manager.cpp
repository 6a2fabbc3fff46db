#include "platform/cache/file_cache_manager.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/http/http_exception.h"
#include "platform/http/http_url.h"
#include "platform/http/promise_table.h"
#include "platform/paths/private_directories.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The lower-case hex SHA-256 of `text`: the name of a URL's cached file.
std::string sha256Hex(std::string_view text) {
  gchar* hex = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size());
  if (hex == nullptr) throw std::bad_alloc();
  std::string result(hex);
  g_free(hex);
  return result;
}

std::string systemError(int error) { return std::strerror(error); }

// Makes `directory` and its missing parents owner-only. Returns why it failed, or nothing.
std::string ensurePrivateDirectory(const fs::path& directory) {
  try {
    createPrivateDirectories(directory);
  } catch (const fs::filesystem_error& e) {
    return "cannot create the cache directory: " + e.code().message();
  }
  return {};
}

bool isCachedFileName(std::string_view name) {
  return name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes cached files not used for longer than the stale period, then the least recently used
// while more than maxFiles remain or they take more than maxCacheBytes, and temporary files that
// a run which ended mid-download left for a day. Nothing else in the directory is touched, nor is
// `keep`, which counts towards both limits. Best effort: a file that cannot be removed stays.
void pruneCache(const FileCacheOptions& limits, const fs::path& keep) {
  struct CachedFile {
    fs::file_time_type lastUsed;
    std::uint64_t size;
    fs::path path;
  };
  const auto now = fs::file_time_type::clock::now();
  std::vector<CachedFile> others;
  std::uint64_t totalBytes = 0;
  std::error_code error;
  // 1. Survey the directory, removing what is stale on the way.
  for (const auto& entry : fs::directory_iterator(limits.directory, error)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError)) continue;
    auto lastUsed = entry.last_write_time(entryError);
    if (entryError) continue;
    std::string name = entry.path().filename().string();
    if (isCachedFileName(name)) {
      std::uint64_t size = entry.file_size(entryError);
      if (entryError) continue;
      if (entry.path() == keep) {
        totalBytes += size;
      } else if (now - lastUsed > limits.stalePeriod) {
        fs::remove(entry.path(), entryError);
      } else {
        others.push_back({lastUsed, size, entry.path()});
        totalBytes += size;
      }
    } else if (name.ends_with(".part") && isCachedFileName(name.substr(0, 64)) &&
               now - lastUsed > std::chrono::hours(24)) {
      fs::remove(entry.path(), entryError);
    }
  }
  // 2. Least recently used first, until both limits hold.
  std::sort(others.begin(), others.end(), [](const CachedFile& a, const CachedFile& b) {
    return a.lastUsed != b.lastUsed ? a.lastUsed < b.lastUsed : a.path < b.path;
  });
  std::size_t count = others.size() + 1;  // `keep` takes one place
  for (const CachedFile& file : others) {
    if (count <= limits.maxFiles && totalBytes <= limits.maxCacheBytes) break;
    if (fs::remove(file.path, error)) {
      --count;
      totalBytes -= file.size;
    }
  }
}

ui::TaskRunner& currentRunner() {
  assert(ui::TaskRunner::current() && "a FileCacheManager needs a task runner on this thread");
  return *ui::TaskRunner::current();
}

}  // namespace

// The downloads in flight, by URL, so that a second request for one URL joins the first.
struct FileCacheManager::Pending : PromiseTable<std::string, fs::path> {};

// One download on the worker thread: body bytes go to a temporary file that is renamed to the
// final name once the answer is complete and good; anything else removes it.
class FileCacheManager::Download final : public CurlTransfer {
 public:
  Download(const FileCacheOptions& options, ui::TaskRunner& runner,
           std::weak_ptr<PromiseTable<std::string, fs::path>> pending, std::string url,
           CheckedUrl checked, fs::path finalPath)
      : CurlTransfer(options.transfer),
        runner_(runner),
        pending_(std::move(pending)),
        url_(std::move(url)),
        shownUrl_(std::move(checked.shown)),
        options_(options),
        finalPath_(std::move(finalPath)) {
    curl_easy_setopt(easy(), CURLOPT_URL, checked.url.c_str());
    curl_easy_setopt(easy(), CURLOPT_HTTPGET, 1L);
    // An answer whose Content-Length is past the limit fails before its body is read.
    curl_easy_setopt(easy(), CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(
                         options_.maxDownloadBytes, std::numeric_limits<curl_off_t>::max())));
  }

  // A download dropped unfinished (the manager went) leaves no file behind.
  ~Download() override { discardFile(); }

  void finished(CURLcode result) noexcept override {
    Outcome<fs::path> outcome;
    try {
      outcome = complete(result);
    } catch (...) {
      discardFile();
      outcome = std::current_exception();
    }
    postOutcome<std::string, fs::path>(runner_, pending_, url_, std::move(outcome));
  }

 protected:
  std::size_t onBody(const char* data, std::size_t size) override {
    if (!isGoodStatus()) return size;  // a failing answer's body is not kept
    // Without a Content-Length the limit holds by the bytes as they arrive.
    if (size > options_.maxDownloadBytes - received_) {
      tooLarge_ = true;
      return 0;
    }
    received_ += size;
    if (fileError_ = openFile(); !fileError_.empty()) return 0;
    std::size_t written = 0;
    while (written < size) {
      ssize_t n = ::write(fd_, data + written, size - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fileError_ = "cannot write the cached file: " + systemError(errno);
        return 0;
      }
      written += static_cast<std::size_t>(n);
    }
    return size;
  }

 private:
  bool isGoodStatus() const {
    long status = responseCode();
    return status >= 200 && status <= 299;
  }

  // Creates the temporary file beside the final one, so that the rename stays in one file
  // system. Returns why it failed, or nothing.
  std::string openFile() {
    if (fd_ >= 0) return {};
    if (auto error = ensurePrivateDirectory(options_.directory); !error.empty()) return error;
    std::string pattern = finalPath_.string() + ".XXXXXX.part";
    int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);  // mode 0600
    if (fd < 0) return "cannot create the cached file: " + systemError(errno);
    fd_ = fd;
    tempPath_ = pattern;
    return {};
  }

  fs::path complete(CURLcode result) {
    if (!fileError_.empty()) throw CacheException(fileError_);
    if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
      throw HttpException(
          HttpException::Kind::transport, "GET", shownUrl_,
          "the body is larger than " + std::to_string(options_.maxDownloadBytes) + " bytes");
    }
    if (result != CURLE_OK) {
      throw HttpException(HttpException::Kind::transport, "GET", shownUrl_, errorText(result));
    }
    if (!isGoodStatus()) {
      throw HttpException(HttpException::Kind::badStatus, "GET", shownUrl_, "",
                          static_cast<int>(responseCode()));
    }
    if (auto error = openFile(); !error.empty()) throw CacheException(error);  // empty body
    if (::fsync(fd_) != 0)
      throw CacheException("cannot write the cached file: " + systemError(errno));
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
      throw CacheException("cannot write the cached file: " + systemError(errno));
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
      throw CacheException("cannot store the cached file: " + systemError(errno));
    }
    tempPath_.clear();
    try {
      pruneCache(options_, finalPath_);
    } catch (...) {
      // Keeping the cache small is best effort; the download itself succeeded.
    }
    return finalPath_;
  }

  void discardFile() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!tempPath_.empty()) {
      ::unlink(tempPath_.c_str());
      tempPath_.clear();
    }
  }

  ui::TaskRunner& runner_;
  std::weak_ptr<PromiseTable<std::string, fs::path>> pending_;
  std::string url_;
  std::string shownUrl_;
  FileCacheOptions options_;
  fs::path finalPath_;
  fs::path tempPath_;
  int fd_ = -1;
  std::string fileError_;
  std::uint64_t received_ = 0;  // body bytes of a good answer so far
  bool tooLarge_ = false;
};

fs::path FileCacheManager::defaultDirectory(const fs::path& cacheRoot) {
  return cacheRoot / kDefaultCacheKey;
}

FileCacheManager::FileCacheManager(ui::TaskRunner& runner, FileCacheOptions options)
    : runner_(runner),
      options_(std::move(options)),
      pending_(std::make_shared<Pending>()),
      worker_(std::make_unique<CurlWorker>()) {}

FileCacheManager::FileCacheManager(FileCacheOptions options)
    : FileCacheManager(currentRunner(), std::move(options)) {}

FileCacheManager::~FileCacheManager() {
  // Stop the worker first: it drops the unfinished downloads, which remove their files.
  worker_.reset();
  pending_.reset();
}

fs::path FileCacheManager::pathFor(std::string_view url) const {
  return options_.directory / sha256Hex(url);
}

std::optional<fs::path> FileCacheManager::getFileFromCache(std::string_view url) const {
  fs::path path = pathFor(url);
  std::error_code error;
  if (fs::symlink_status(path, error).type() != fs::file_type::regular) return std::nullopt;
  // A hit is a use: the file goes to the back of the eviction order. Best effort.
  ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
  return path;
}

ui::Future<fs::path> FileCacheManager::downloadFile(std::string url) {
  assert(runner_.isRunnerThread() && "FileCacheManager is used on its runner's thread");
  if (auto joined = pending_->find(url)) return *joined;

  ui::Promise<fs::path> promise(runner_);
  std::string why;
  auto checked = checkHttpUrl(url, why);
  if (!checked) {
    promise.setError(std::make_exception_ptr(
        HttpException(HttpException::Kind::invalidRequest, "GET", shownInvalidUrl(url), why)));
    return promise.future();
  }
  auto download = std::make_unique<Download>(options_, runner_, pending_, url, std::move(*checked),
                                             pathFor(url));
  pending_->add(url, promise);
  worker_->start(std::move(download));
  return promise.future();
}

}  // namespace platform
