/*
 * Holds the documents and cache folders the host hands over in one process-wide record guarded by
 * a mutex, so setters and getters may run on any thread. Getters copy the folder out under the
 * lock and throw std::runtime_error while its setter has not run.
 */
#include "platform/paths/application_paths.h"

#include <mutex>
#include <stdexcept>

namespace platform {
namespace {

struct Paths {
  std::mutex mutex;
  std::optional<std::filesystem::path> documents;
  std::optional<std::filesystem::path> cache;
};

// Made on first use, so the record exists whichever setter or getter comes first.
Paths& paths() {
  static Paths instance;
  return instance;
}

std::filesystem::path required(const std::optional<std::filesystem::path>& folder,
                               const char* what) {
  // A getter called before its setter fails with, for the cache,
  // "MissingPlatformDirectoryException(Unable to get application cache directory)".
  if (!folder) {
    throw std::runtime_error(std::string("MissingPlatformDirectoryException(Unable to get ") +
                             what + " directory)");
  }
  return *folder;
}

}  // namespace

void setApplicationDocumentsDirectory(std::filesystem::path folder) {
  std::lock_guard lock(paths().mutex);
  paths().documents = std::move(folder);
}

void setApplicationCacheDirectory(std::filesystem::path folder) {
  std::lock_guard lock(paths().mutex);
  paths().cache = std::move(folder);
}

std::filesystem::path applicationDocumentsDirectory() {
  std::lock_guard lock(paths().mutex);
  return required(paths().documents, "application documents");
}

std::filesystem::path applicationCacheDirectory() {
  std::lock_guard lock(paths().mutex);
  return required(paths().cache, "application cache");
}

}  // namespace platform
