// What a scene load says about its navigation cache: a first bake into an empty cache is normal
// and logged as information; a cache file that is there but damaged or unreadable is a warning.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/engine/navigation/nav_scene.h"

namespace engine::nav_test {
namespace {

class NavCacheLog : public NavSceneTest {
 protected:
  void SetUp() override {
    NavSceneTest::SetUp();
    WriteLevel("Arena", "");
    WriteScene("Menu", R"({"objects": []})");
  }

  size_t CacheLines(LogLevel level) { return logs().Count(level, "navigation cache: "); }
};

TEST_F(NavCacheLog, FirstBakeIntoAnEmptyCacheIsInformationNotAWarning) {
  ASSERT_FALSE(std::filesystem::exists(navigation().cacheDir()));
  Start("Arena");
  EXPECT_FALSE(navigation().report().fromCache);
  EXPECT_TRUE(std::filesystem::is_regular_file(navigation().report().cacheFile));
  EXPECT_EQ(CacheLines(LogLevel::Warning), 0u);
  EXPECT_EQ(CacheLines(LogLevel::Info), 1u);
  EXPECT_TRUE(logs().Contains("navigation cache: no cache file yet; the bake is saved as " +
                              navigation().report().cacheFile.string()));

  // Read back on the next load: nothing to say about the cache at all.
  Start("Menu");
  logs().Clear();
  Start("Arena");
  EXPECT_TRUE(navigation().report().fromCache);
  EXPECT_EQ(CacheLines(LogLevel::Info) + CacheLines(LogLevel::Warning), 0u);
}

TEST_F(NavCacheLog, DamagedOrUnreadableCacheFileIsAWarning) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* note;
  };
  const Case cases[] = {
      {"garbage in place of the mesh",
       [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a mesh"; },
       "cache file rejected"},
      {"a folder where the file should be",
       [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directories(file / "inside");
       },
       "cache file could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    std::filesystem::remove_all(navigation().cacheDir());
    Start("Arena");
    const std::filesystem::path file = navigation().report().cacheFile;
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    c.spoil(file);

    Start("Menu");
    logs().Clear();
    Start("Arena");
    EXPECT_FALSE(navigation().report().fromCache);
    EXPECT_EQ(CacheLines(LogLevel::Info), 0u);
    ASSERT_EQ(CacheLines(LogLevel::Warning), 1u);
    EXPECT_TRUE(logs().Contains(std::string("navigation cache: ") + c.note));
  }
}

}  // namespace
}  // namespace engine::nav_test
