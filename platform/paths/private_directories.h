#pragma once

#include <filesystem>

namespace platform {

// Makes `directory` and any missing parents, as std::filesystem::create_directories does, except
// that each folder made here is owner-only (0700). A folder that already exists is left as it is,
// whoever made it: the folders a host hands over are the host's. Throws
// std::filesystem::filesystem_error when a folder cannot be made or the path is not a folder.
void createPrivateDirectories(const std::filesystem::path& directory);

}  // namespace platform
