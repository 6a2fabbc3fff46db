// The folders an engine is given: what it makes is owner-only, what the host made stays as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "velk/velk_module.h"

namespace {

namespace fs = std::filesystem;

unsigned permissionsOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(VelkModuleFoldersTest, FoldersTheEngineMakesAreOwnerOnlyAndTheHostsAreLeftAlone) {
  // The usual host setting, under which a plainly made folder would be 0755.
  const mode_t previousMask = ::umask(022);
  std::string pattern = (fs::temp_directory_path() / "velk-folders-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // The host's own folders, readable by others.
  const fs::path hostData = root / "host-data";
  const fs::path hostCache = root / "host-cache";
  fs::create_directories(hostData);
  fs::create_directories(hostCache);
  ASSERT_EQ(permissionsOf(hostData), 0755u);

  const fs::path documents = hostData / "velk" / "documents";
  const std::string assets = std::string(std::getenv("VELK_SOURCE_DIR")) + "/assets";
  velk_engine_config config{};
  config.struct_size = sizeof config;
  config.documents_directory = documents.c_str();
  config.cache_directory = hostCache.c_str();
  config.assets_directory = assets.c_str();
  config.logical_width = 390;
  config.logical_height = 844;
  config.device_pixel_ratio = 1;
  velk_engine* engine = nullptr;
  ASSERT_EQ(velk_engine_create(&config, &engine), VELK_OK);
  velk_engine_destroy(engine);

  EXPECT_EQ(permissionsOf(hostData / "velk"), 0700u);
  EXPECT_EQ(permissionsOf(documents), 0700u);
  EXPECT_EQ(permissionsOf(hostData), 0755u);
  EXPECT_EQ(permissionsOf(hostCache), 0755u);

  ::umask(previousMask);
  fs::remove_all(root);
}

}  // namespace
