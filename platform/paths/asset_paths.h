#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The folder holding the module's assets (SVG and PNG pictures, fonts), as the host gives it.
// Until one is set it comes from the environment: VELK_ASSETS_DIR, else the assets folder of
// the source tree named by VELK_SOURCE_DIR (as the test runner sets it), else "assets" relative
// to the working directory.
void setAssetsDirectory(std::filesystem::path folder);
std::filesystem::path assetsDirectory();

// The file of an asset named as the module names it ("assets/empty_video.svg"): a leading
// "assets/" is the assets folder itself.
std::filesystem::path resolveAsset(std::string_view name);

}  // namespace platform
