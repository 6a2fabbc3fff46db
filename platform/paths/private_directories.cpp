#include "platform/paths/private_directories.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace platform {

void createPrivateDirectories(const std::filesystem::path& directory) {
  auto fail = [&directory](int error) {
    throw std::filesystem::filesystem_error("cannot create directory", directory,
                                            std::error_code(error, std::generic_category()));
  };
  // Each step down the path: an existing folder is passed over, a missing one made.
  std::filesystem::path prefix;
  for (const auto& part : directory) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) fail(errno);
  }
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) fail(errno);
  if (!S_ISDIR(info.st_mode)) fail(ENOTDIR);
}

}  // namespace platform
