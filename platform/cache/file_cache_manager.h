#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/http/curl_worker.h"
#include "ui/async/future.h"

namespace platform {

// A file-system failure of the cache; its text form is "CacheException: " and the message.
class CacheException : public std::runtime_error {
 public:
  explicit CacheException(const std::string& message)
      : std::runtime_error("CacheException: " + message) {}
};

// Where a FileCacheManager keeps its files and how it downloads them.
struct FileCacheOptions {
  // Created on demand, owner-only, with any missing parents.
  std::filesystem::path directory;
  // Videos take long: no total time limit, but a transfer that stalls for a minute fails.
  TransferSettings transfer{.connectTimeout = std::chrono::seconds(30),
                            .totalTimeout = std::chrono::milliseconds(0),
                            .stallTimeout = std::chrono::seconds(60),
                            .maxRedirects = 5};
  // A download larger than this (by its Content-Length, or by the bytes as they arrive) fails
  // and leaves nothing behind. Real exercise clips are well below it.
  std::uint64_t maxDownloadBytes = std::uint64_t{256} << 20;
  // After each download, files not used for longer than the stale period are removed, then the
  // least recently used ones while there are more than maxFiles or they take more than
  // maxCacheBytes together. The file just downloaded always stays.
  std::size_t maxFiles = 200;
  std::uint64_t maxCacheBytes = std::uint64_t{1} << 30;
  std::chrono::hours stalePeriod{24 * 30};
};

// Downloads files by URL into a directory and finds them there again. A URL's file is named by
// the SHA-256 of the URL, never by the URL's own path. Downloads run on a worker thread, are
// written under a temporary name and renamed once complete, so a failed or cancelled download
// leaves nothing behind; concurrent downloads of one URL share one transfer. The cache is kept
// within FileCacheOptions' limits after every download; a file's last use (its modification
// time) is when it was downloaded or last found in the cache. Files and the directories it
// creates are owner-only. Use it on the runner's thread and destroy it before
// the runner: destruction cancels unfinished downloads, whose futures never complete.
class FileCacheManager {
 public:
  // The folder of the default cache below the engine's cache directory.
  static constexpr std::string_view kDefaultCacheKey = "libCachedImageData";
  static std::filesystem::path defaultDirectory(const std::filesystem::path& cacheRoot);

  FileCacheManager(ui::TaskRunner& runner, FileCacheOptions options);
  // A cache on the runner of the calling thread.
  explicit FileCacheManager(FileCacheOptions options);
  ~FileCacheManager();
  FileCacheManager(const FileCacheManager&) = delete;
  FileCacheManager& operator=(const FileCacheManager&) = delete;

  const std::filesystem::path& directory() const { return options_.directory; }
  // Where the file of `url` lives once downloaded.
  std::filesystem::path pathFor(std::string_view url) const;
  // The cached file of `url`, if a download of it has completed. Finding it counts as a use.
  std::optional<std::filesystem::path> getFileFromCache(std::string_view url) const;
  // Downloads `url` (http or https) into the cache, replacing an older copy, and completes with
  // the file's path. Fails with an HttpException for the transfer or a CacheException for the
  // file. A download of `url` already under way is joined rather than started again; one past
  // maxDownloadBytes fails with a transport HttpException.
  ui::Future<std::filesystem::path> downloadFile(std::string url);

 private:
  struct Pending;
  class Download;

  ui::TaskRunner& runner_;
  FileCacheOptions options_;
  std::shared_ptr<Pending> pending_;
  std::unique_ptr<CurlWorker> worker_;
};

}  // namespace platform
