#pragma once
// A runtime on the project's real content with the game's components and the engine's services
// (silent audio), for tests that play the game's own scenes.

#include "game/game_setup.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "tests/support/runtime_fixture.h"

namespace testsupport {

class GameTest : public RuntimeTest {
 protected:
  void SetUp() override {
    game::RegisterGameComponents();
    RuntimeTest::SetUp();
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    engine::AddEngineServices(runtime, {engine::AudioBackendChoice::Silent});
  }
  // Scenes of the project; WriteScene still adds scenes of the test's own next to them.
  void UseProjectContent() {
    config_.contentDir = ProjectContentDir();
    Restart();
  }
  engine::SilentAudio& audio() {
    return static_cast<engine::SilentAudio&>(runtime().service<engine::AudioService>()->system());
  }
};

}  // namespace testsupport
