#pragma once
// A runtime with every engine component kind registered and the engine's services added (audio
// on the silent backend), for tests that build scenes of engine and package parts.

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "tests/support/runtime_fixture.h"

namespace testsupport {

class EngineTest : public RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterEngineComponents();
    RuntimeTest::SetUp();
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    engine::AddEngineServices(runtime, {engine::AudioBackendChoice::Silent});
  }
  engine::SilentAudio& audio() {
    return static_cast<engine::SilentAudio&>(runtime().service<engine::AudioService>()->system());
  }
};

}  // namespace testsupport
