#pragma once
// The real gameplay scene, headless, in a content folder of the test's own: the project's
// "ShootingAlly" scene and sounds, small stand-ins for the scenes its buttons load, and build
// settings with a known store-page prefix. Links go to a recorder, never to the desktop.
//
// The scene's navigation meshes (one per layout) are the same for every mission test, so the
// tests share one navigation cache folder instead of each baking all of them again. The cache
// names files by the hash of their inputs, checks them on reading and replaces them atomically,
// so tests running at once or files of an older scene do no harm.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/level_controller.h"
#include "game/saved_keys.h"
#include "platform/fps/player_character.h"
#include "platform/soldiers/enemy_soldier.h"
#include "tests/support/game_fixture.h"

namespace gametest {

inline constexpr char kStorePrefix[] = "https://store.example/app?id=";

class MissionTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const auto project = testsupport::ProjectContentDir();
    std::filesystem::copy(project / "sounds", config_.contentDir / "sounds");
    std::filesystem::copy_file(project / "scenes" / "ShootingAlly.json",
                               config_.contentDir / "scenes" / "ShootingAlly.json");
    for (const char* scene : {"MainMenu", "LevelSelection"}) {
      WriteScene(scene, std::string(R"({"objects": [{"name": ")") + scene + R"(Marker"}]})");
    }
    WriteContent("build.json", std::string(R"({"applicationId": "com.squadfire.game", "storePagePrefix": ")") +
                                   kStorePrefix + R"(", "sceneAliases": {"LEVELSELECTION": "LevelSelection"}})");
    ShareNavigationCache();
    Restart();
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    GameTest::PrepareRuntime(runtime);
    runtime.app().SetLinkOpener([this](const std::string& link) {
      openedLinks.push_back(link);
      return true;
    });
  }

  // Saves the level number as the level selection would, then starts the scene and runs its
  // first frame (level start and one per-frame step).
  void StartMission(int level, float frameTime = kFrameTime) {
    runtime().keys().SetInt(game::keys::kLevel, level);
    Start("ShootingAlly");
    RunFrames(1, frameTime);
  }

  game::GameController& controller() {
    return *runtime().Find("GameController")->GetComponent<game::GameController>();
  }
  fps::PlayerCharacter& player() { return *runtime().Find("Player")->GetComponent<fps::PlayerCharacter>(); }
  int kills() { return game::GameManager::Instance().KilledEnemiesCount; }
  int key(const char* name) { return runtime().keys().GetInt(name); }
  // Find sees active objects only, so this is what the player sees.
  bool shown(std::string_view path) { return runtime().Find(path) != nullptr; }
  std::string text(std::string_view path) { return engine::ui::Text(runtime(), path); }
  float timeScale() { return runtime().clock().timeScale(); }

  // The soldiers of the active layout that are still alive, in scene order.
  std::vector<soldiers::EnemySoldier*> livingSoldiers() {
    std::vector<soldiers::EnemySoldier*> alive;
    for (auto* soldier : runtime().FindObjectsOfType<soldiers::EnemySoldier>()) {
      if (!soldier->isDead()) alive.push_back(soldier);
    }
    return alive;
  }
  // Shoots `count` living soldiers dead, as the player's weapon would.
  void KillSoldiers(size_t count) {
    auto alive = livingSoldiers();
    ASSERT_GE(alive.size(), count);
    for (size_t i = 0; i < count; ++i) {
      fps::DealDamage(alive[i]->object(), fps::Damage{alive[i]->transform().position(), 500, nullptr, false});
    }
  }
  void HurtPlayer(float amount) { player().ApplyDamage(fps::Damage{{0, 1, 0}, amount, nullptr, false}); }

  // Steps frames until the object at the path shows; false when it never did.
  bool RunUntilShown(std::string_view path, int maxFrames = 600) {
    return RunUntil([&] { return shown(path); }, maxFrames);
  }

  std::vector<std::string> openedLinks;

 private:
  void ShareNavigationCache() {
    const auto shared = std::filesystem::temp_directory_path() / "squadfire-mission-tests-navcache";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(config_.dataDir.value());
    std::filesystem::create_directory_symlink(shared, config_.dataDir.value() / "navcache");
  }
};

}  // namespace gametest
