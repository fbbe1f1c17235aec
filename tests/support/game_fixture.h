#pragma once
// A runtime on the project's real content with the game's components and the engine's services
// (silent audio), for tests that play the game's own scenes.

#include "game/game_setup.h"
#include "tests/support/engine_fixture.h"

namespace testsupport {

class GameTest : public EngineTest {
 protected:
  void SetUp() override {
    game::RegisterGameComponents();
    EngineTest::SetUp();
  }
  // Scenes of the project; WriteScene still adds scenes of the test's own next to them.
  void UseProjectContent() {
    config_.contentDir = ProjectContentDir();
    config_.libraryContentDir = LibraryContentDir();
    Restart();
  }
};

}  // namespace testsupport
