#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The folders the embedding host gives the module: where its documents (the key store) and its
// cache (downloaded media) live. Set once by the engine before the module starts.
void setApplicationDocumentsDirectory(std::filesystem::path folder);
void setApplicationCacheDirectory(std::filesystem::path folder);

// The documents folder; throws std::runtime_error when the host gave none.
std::filesystem::path applicationDocumentsDirectory();
// The cache folder; throws std::runtime_error when the host gave none.
std::filesystem::path applicationCacheDirectory();

}  // namespace platform
