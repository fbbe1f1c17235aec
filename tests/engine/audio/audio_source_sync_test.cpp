// The audio source component pushes what changed to the backend on the frame's sync: a move of
// its object (however it was reached: its own setter, an ancestor, a new parent) and a change of
// its settings fields, made at any point of a frame, are on the backend after that frame.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/silent_audio.h"
#include "tests/support/runtime_fixture.h"

namespace engine {
namespace {

class AudioSourceSyncTest : public testsupport::RuntimeTest {
 protected:
  void PrepareRuntime(Runtime& runtime) override {
    RegisterAudioComponents();
    runtime.AddService(std::make_unique<AudioService>(runtime, std::make_unique<SilentAudio>()));
  }

  void SetUp() override {
    RuntimeTest::SetUp();
    WriteScene("Sound", R"({"objects": []})");
    Start("Sound");
    cart = runtime().CreateObject("Cart");
    cart->transform().SetPosition({10, 0, 0});
    hook = runtime().CreateObject("Hook", &cart->transform());
    speaker = runtime().CreateObject("Speaker", &hook->transform());
    source = speaker->AddComponent<AudioSource>();
    source->playOnAwake = false;
    RunFrames(1);
  }

  const AudioSourceSettings& Pushed() {
    return *runtime().service<AudioService>()->system().Settings(source->id());
  }

  SceneObject* cart = nullptr;
  SceneObject* hook = nullptr;
  SceneObject* speaker = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceSyncTest, EveryChangeOfAFrameReachesTheBackendOnItsSync) {
  struct Case {
    const char* what;
    std::function<void()> change;
    Vec3 position;  // where the backend then has the source
    float volume;
  };
  SceneObject* stand = runtime().CreateObject("Stand");
  stand->transform().SetPosition({0, 0, -30});
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, {10, 0, 0}, 1.0f},
      {"its own setter", [&] { speaker->transform().SetLocalPosition({0, 2, 0}); }, {10, 2, 0}, 1.0f},
      {"an ancestor", [&] { cart->transform().SetPosition({-5, 0, 0}); }, {-5, 2, 0}, 1.0f},
      {"the middle of the chain", [&] { hook->transform().SetLocalPosition({0, 0, 4}); }, {-5, 2, 4}, 1.0f},
      {"a new parent, local values kept", [&] { speaker->transform().SetParent(&stand->transform(), false); },
       {0, 2, -30}, 1.0f},
      {"the old parent moves: not this one's any more", [&] { cart->transform().SetPosition({50, 0, 0}); },
       {0, 2, -30}, 1.0f},
      {"a settings field only", [&] { source->volume = 0.25f; }, {0, 2, -30}, 0.25f},
      {"moved away and back before the sync", [&] {
         stand->transform().SetPosition({7, 7, 7});
         stand->transform().SetPosition({0, 0, -30});
       },
       {0, 2, -30}, 0.25f},
      {"a move and a field in one frame", [&] {
         stand->transform().Translate({1, 0, 0}, Space::World);
         source->volume = 0.5f;
       },
       {1, 2, -30}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    RunFrames(1);
    EXPECT_FLOAT_EQ(Pushed().position.x, c.position.x);
    EXPECT_FLOAT_EQ(Pushed().position.y, c.position.y);
    EXPECT_FLOAT_EQ(Pushed().position.z, c.position.z);
    EXPECT_FLOAT_EQ(Pushed().volume, c.volume);
  }
}

TEST_F(AudioSourceSyncTest, APlayAfterAMoveInTheSameFrameStartsAtTheNewPlace) {
  cart->transform().SetPosition({0, 0, 3});
  source->Play();  // before the frame's sync
  EXPECT_FLOAT_EQ(Pushed().position.z, 3.0f);
  EXPECT_FLOAT_EQ(Pushed().position.x, 0.0f);
}

TEST_F(AudioSourceSyncTest, ASourceDestroyedBeforeItsObjectLetsGoOfTheTransform) {
  runtime().Destroy(*source);
  RunFrames(1);
  // Moves after it went must not reach the freed component (ASan would report it).
  cart->transform().SetPosition({1, 1, 1});
  speaker->transform().SetLocalPosition({2, 2, 2});
  RunFrames(1);
  EXPECT_EQ(speaker->GetComponent<AudioSource>(), nullptr);
}

}  // namespace
}  // namespace engine
