#pragma once
// The gameplay scene's navigation meshes (one per layout) are the same for every test that loads
// it, so those tests share one navigation cache folder instead of each baking all of them again.
// The cache names files by the hash of their inputs, checks them on reading and replaces them
// atomically, so tests running at once or files of an older scene do no harm.

#include <filesystem>

namespace gametest {

inline void ShareNavigationCache(const std::filesystem::path& dataDir) {
  const auto shared = std::filesystem::temp_directory_path() / "squadfire-mission-tests-navcache";
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(dataDir);
  std::filesystem::create_directory_symlink(shared, dataDir / "navcache");
}

}  // namespace gametest
