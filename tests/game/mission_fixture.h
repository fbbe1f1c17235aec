#pragma once
// The real gameplay scene, headless, in a content folder of the test's own: the project's scenes
// and sounds, and build settings with a known store-page prefix. Links go to a recorder, never to
// the desktop. The tests share one navigation cache (navigation_cache.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/level_controller.h"
#include "game/saved_keys.h"
#include "platform/fps/player_character.h"
#include "platform/soldiers/enemy_soldier.h"
#include "tests/game/link_recorder.h"
#include "tests/game/navigation_cache.h"
#include "tests/support/game_fixture.h"

namespace gametest {

inline constexpr char kStorePrefix[] = "https://store.example/app?id=";

class MissionTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const auto project = testsupport::ProjectContentDir();
    std::filesystem::copy(project / "sounds", config_.contentDir / "sounds");
    // The real screens, so the panels' buttons land where a player's would.
    std::filesystem::copy(project / "scenes", config_.contentDir / "scenes",
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    WriteContent("build.json", std::string(R"({"applicationId": "com.squadfire.game", "storePagePrefix": ")") +
                                   kStorePrefix + R"(", "sceneAliases": {"LEVELSELECTION": "LevelSelection"}})");
    ShareNavigationCache(config_.dataDir.value());
    Restart();
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    GameTest::PrepareRuntime(runtime);
    RecordOpenedLinks(runtime, openedLinks);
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
  // Takes the active layout's soldiers out of the scene, for tests about someone else's fire.
  void StandDownSoldiers() {
    for (soldiers::EnemySoldier* soldier : livingSoldiers()) soldier->object().SetActive(false);
  }
  void HurtPlayer(float amount) { player().ApplyDamage(fps::Damage{{0, 1, 0}, amount, nullptr, false}); }

  // Steps frames until the object at the path shows; false when it never did.
  bool RunUntilShown(std::string_view path, int maxFrames = 600) {
    return RunUntil([&] { return shown(path); }, maxFrames);
  }

  std::vector<std::string> openedLinks;

};

}  // namespace gametest
