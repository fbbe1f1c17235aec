#pragma once
// The game's shipped content as a player meets it: the project's own content folder (scenes,
// sounds, build settings), an in-memory key store, the shared navigation cache of the gameplay
// scene, and links that go to a recorder, never to the desktop. Tests here never write into the
// content folder.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/saved_keys.h"
#include "platform/engine/ui/widgets.h"
#include "tests/game/link_recorder.h"
#include "tests/game/navigation_cache.h"
#include "tests/support/game_fixture.h"

namespace gametest {

class ScreensTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    config_.contentDir = testsupport::ProjectContentDir();
    config_.libraryContentDir = testsupport::LibraryContentDir();
    ShareNavigationCache(config_.dataDir.value());
    Restart();
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    GameTest::PrepareRuntime(runtime);
    RecordOpenedLinks(runtime, openedLinks);
  }

  // Starts the scene and runs its first frame, so its components have started.
  void Open(std::string_view scene) {
    Start(scene);
    RunFrames(1);
  }
  // Presses the button at the path as a tap would, then runs the frame in which a load switches
  // and the next, in which the new scene's components start (a player's next tap comes later).
  void Tap(std::string_view path) {
    ASSERT_TRUE(engine::ui::Press(runtime(), path)) << "no active, interactable button at '" << path << "'";
    RunFrames(2);
  }

  std::string scene() { return runtime().activeSceneName(); }
  int key(const char* name) { return runtime().keys().GetInt(name); }
  void setKey(const char* name, int value) { runtime().keys().SetInt(name, value); }
  // Find sees active objects only, so this is what the player sees.
  bool shown(std::string_view path) { return runtime().Find(path) != nullptr; }
  std::string text(std::string_view path) { return engine::ui::Text(runtime(), path); }
  bool interactable(std::string_view path) { return Get<engine::Button>(path).interactable; }
  float timeScale() { return runtime().clock().timeScale(); }
  // The centre of the widget at the path on a 1280 x 720 screen.
  engine::Vec2 centreOf(std::string_view path) {
    const auto rect = Get<engine::UiRect>(path).ScreenRect(screenSize());
    return (rect.min + rect.max) * 0.5f;
  }

  static engine::Vec2 screenSize() { return {1280, 720}; }
  std::vector<std::string> openedLinks;
};

}  // namespace gametest
