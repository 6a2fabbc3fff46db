/*
 * Finds the assets folder: a folder set by setAssetsDirectory wins, else it is worked out from the
 * environment on every call and never stored. resolveAsset joins an asset name onto that folder.
 */
#include "platform/paths/asset_paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {
namespace {

std::mutex& assetsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::filesystem::path>& assetsFolder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

std::filesystem::path folderFromEnvironment() {
  // Unset and empty variables are both passed over; with only VELK_SOURCE_DIR=/src set, the folder
  // is /src/assets.
  if (const char* dir = std::getenv("VELK_ASSETS_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  if (const char* source = std::getenv("VELK_SOURCE_DIR"); source != nullptr && *source != '\0') {
    return std::filesystem::path(source) / "assets";
  }
  return "assets";
}

}  // namespace

void setAssetsDirectory(std::filesystem::path folder) {
  std::lock_guard lock(assetsMutex());
  assetsFolder() = std::move(folder);
}

std::filesystem::path assetsDirectory() {
  std::lock_guard lock(assetsMutex());
  if (assetsFolder()) return *assetsFolder();
  return folderFromEnvironment();
}

std::filesystem::path resolveAsset(std::string_view name) {
  constexpr std::string_view kPrefix = "assets/";
  // "assets/x.png" becomes "x.png" under the folder; a name without the prefix is joined as it
  // stands.
  if (name.substr(0, kPrefix.size()) == kPrefix) name.remove_prefix(kPrefix.size());
  return assetsDirectory() / std::filesystem::path(name);
}

}  // namespace platform
