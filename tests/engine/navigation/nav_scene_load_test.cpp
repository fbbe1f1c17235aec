// A scene's navigation mesh is baked on the background loader's thread, cached, read back from
// the cache on later loads, and rebaked when the cache file is damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/navigation/nav_scene.h"

namespace engine::nav_test {
namespace {

class NavSceneLoad : public NavSceneTest {
 protected:
  void SetUp() override {
    NavSceneTest::SetUp();
    WriteLevel("Arena", Npc("Npc", "[-5, 0, 0]"));
    WriteScene("Menu", R"({"objects": []})");
    Start("Menu");
  }

  // Loads the scene in the background and waits for the switch; fails the test when it fails.
  std::shared_ptr<SceneLoadOperation> LoadInBackground(const std::string& scene) {
    auto load = runtime().LoadSceneAsync(scene);
    EXPECT_TRUE(RunUntilReal([&] { return load->done() || load->failed(); }, 30)) << "load never finished";
    EXPECT_TRUE(load->done()) << load->error();
    return load;
  }

  std::vector<std::filesystem::path> CacheFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(navigation().cacheDir(), ignored)) {
      files.push_back(entry.path());
    }
    return files;
  }

  // The NPC can walk round the wall on whatever mesh the load gave.
  void ExpectAWalkableMesh() {
    ASSERT_NE(navigation().mesh(), nullptr);
    NavAgent& agent = Agent("Npc");
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    EXPECT_TRUE(RunUntil([&] { return agent.hasArrived(); }, 900));
  }
};

TEST_F(NavSceneLoad, BakedInTheBackgroundThenReadFromTheCache) {
  auto first = LoadInBackground("Arena");
  EXPECT_FALSE(navigation().report().fromCache);
  EXPECT_TRUE(logs().Contains("mesh of scene 'Arena' baked"));
  ASSERT_EQ(CacheFiles().size(), 1u);
  EXPECT_EQ(CacheFiles()[0], navigation().report().cacheFile);
  EXPECT_EQ(CacheFiles()[0].parent_path(), config_.dataDir.value() / "navcache");
  // The bar moved through the navigation share of the load, not straight from parsed to done.
  const std::vector<float> history = first->progressHistory();
  EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](float f) { return f > 0.35f && f < 0.85f; }));
  ExpectAWalkableMesh();

  LoadInBackground("Menu");
  LoadInBackground("Arena");
  EXPECT_TRUE(navigation().report().fromCache);
  EXPECT_TRUE(logs().Contains("mesh of scene 'Arena' read from the cache"));
  ExpectAWalkableMesh();

  // A new run of the game on the same data folder finds the cache too.
  Restart();
  Start("Menu");
  LoadInBackground("Arena");
  EXPECT_TRUE(navigation().report().fromCache);
}

TEST_F(NavSceneLoad, DamagedCacheIsRebakedNotTrusted) {
  LoadInBackground("Arena");
  const std::filesystem::path cache = navigation().report().cacheFile;
  const auto size = std::filesystem::file_size(cache);
  ASSERT_GT(size, 64u);
  {
    // Bytes flipped in the middle of the mesh data, the header left intact.
    std::fstream file(cache, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size / 2));
    const char garbage[8] = {'\x5a', '\x5a', '\x5a', '\x5a', '\x5a', '\x5a', '\x5a', '\x5a'};
    file.write(garbage, sizeof garbage);
  }
  LoadInBackground("Menu");
  LoadInBackground("Arena");
  EXPECT_FALSE(navigation().report().fromCache);
  EXPECT_FALSE(navigation().report().cacheNote.empty());
  EXPECT_TRUE(logs().Contains("navigation cache: "));
  ExpectAWalkableMesh();

  // The rebake replaced the file: the next load reads it.
  LoadInBackground("Menu");
  LoadInBackground("Arena");
  EXPECT_TRUE(navigation().report().fromCache);
}

TEST_F(NavSceneLoad, ChangedLevelGetsItsOwnBake) {
  LoadInBackground("Arena");
  // The wall moved: a different hash, so the old file does not answer for it.
  WriteScene("Arena", R"({"objects": [
      {"name": "Floor", "position": [0, -0.25, 0], "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]},
      {"name": "Wall", "position": [2, 1, 0], "components": [{"type": "BoxCollider", "size": [0.4, 2, 10], "isStatic": true}]}],
    "settings": )" + std::string(kAgentSettings) + "}");
  LoadInBackground("Menu");
  LoadInBackground("Arena");
  EXPECT_FALSE(navigation().report().fromCache);
  EXPECT_EQ(CacheFiles().size(), 2u);
}

TEST_F(NavSceneLoad, BakeThatFailsFailsTheLoadAndKeepsTheOldScene) {
  // Navigation asked for, but the only static geometry is a wall face: nothing to walk on.
  WriteScene("Cliff", R"({"objects": [{"name": "Face", "components": [{"type": "MeshCollider",
      "vertices": [[0, 0, 0], [0, 3, 0], [3, 3, 0], [3, 0, 0]], "indices": [0, 1, 2, 0, 2, 3]}]}],
    "settings": {"navigation": {}}})");
  auto load = runtime().LoadSceneAsync("Cliff");
  ASSERT_TRUE(RunUntilReal([&] { return load->done() || load->failed(); }, 30));
  EXPECT_TRUE(load->failed());
  EXPECT_NE(load->error().find("Cliff"), std::string::npos) << load->error();
  EXPECT_NE(load->error().find("navigation mesh"), std::string::npos) << load->error();
  EXPECT_EQ(runtime().activeSceneName(), "Menu");
}

}  // namespace
}  // namespace engine::nav_test
