// Clips by content path: WAV or Ogg, from the content folder or the build's library content,
// read on the frame (Clip) or off it (ClipSoon, for long tracks).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/silent_audio.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace engine;

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

class ClipLoadingTest : public testsupport::RuntimeTest {
 protected:
  void PrepareRuntime(Runtime& runtime) override {
    RegisterAudioComponents();
    runtime.AddService(std::make_unique<AudioService>(runtime, std::make_unique<SilentAudio>()));
  }
  void SetUp() override {
    RuntimeTest::SetUp();
    library_ = folder_.path() / "library";
    std::filesystem::create_directories(config_.contentDir / "sounds");
    std::filesystem::create_directories(library_ / "sounds");
    std::filesystem::copy_file(kData / "tone_mono.ogg", config_.contentDir / "sounds" / "own.ogg");
    std::filesystem::copy_file(kData / "tone_stereo.ogg", library_ / "sounds" / "built.ogg");
    std::filesystem::copy_file(kData / "tone_stereo.ogg", library_ / "sounds" / "own.ogg");  // shadowed
    std::ofstream(library_ / "sounds" / "broken.ogg") << "OggS and nothing more";
    config_.libraryContentDir = library_;
    WriteScene("Sound", R"({"objects": []})");
    Restart();
    Start("Sound");
  }
  AudioService& audio() { return *runtime().service<AudioService>(); }
  std::filesystem::path library_;
};

TEST_F(ClipLoadingTest, TheContentFolderComesFirstThenTheBuildsLibrary) {
  auto own = audio().Clip({"sounds/own.ogg"});
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Channels(), 1) << "the content folder's file, not the library's of the same path";
  auto built = audio().Clip({"sounds/built.ogg"});
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->Channels(), 2);
  EXPECT_EQ(audio().Clip({"sounds/nowhere.ogg"}), nullptr);
  EXPECT_EQ(logs().Count("sounds/nowhere.ogg"), 1u);
}

TEST_F(ClipLoadingTest, ClipSoonReadsOffTheFrameAndHandsTheSameClipOnceRead) {
  EXPECT_EQ(audio().ClipSoon({"sounds/built.ogg"}), nullptr) << "not read yet";
  EXPECT_TRUE(audio().Loading({"sounds/built.ogg"}));
  std::shared_ptr<const AudioClip> clip;
  ASSERT_TRUE(RunUntilReal([&] { return (clip = audio().ClipSoon({"sounds/built.ogg"})) != nullptr; }, 10));
  EXPECT_FALSE(audio().Loading({"sounds/built.ogg"}));
  EXPECT_EQ(clip->FrameCount(), 55125u);
  EXPECT_EQ(audio().Clip({"sounds/built.ogg"}), clip) << "one copy, shared";
}

TEST_F(ClipLoadingTest, ClipWhileClipSoonReadsWaitsForThatRead) {
  EXPECT_EQ(audio().ClipSoon({"sounds/built.ogg"}), nullptr);
  auto now = audio().Clip({"sounds/built.ogg"});
  ASSERT_NE(now, nullptr);
  EXPECT_FALSE(audio().Loading({"sounds/built.ogg"}));
  EXPECT_EQ(audio().ClipSoon({"sounds/built.ogg"}), now);
}

TEST_F(ClipLoadingTest, ABrokenTrackReadOffTheFrameGivesOneMessageAndNoClip) {
  EXPECT_EQ(audio().ClipSoon({"sounds/broken.ogg"}), nullptr);
  ASSERT_TRUE(RunUntilReal([&] { return !audio().Loading({"sounds/broken.ogg"}); }, 10));
  RunFrames(2);
  EXPECT_EQ(audio().ClipSoon({"sounds/broken.ogg"}), nullptr);
  EXPECT_FALSE(audio().Loading({"sounds/broken.ogg"})) << "not read again";
  EXPECT_EQ(logs().Count("broken.ogg"), 1u);
}

}  // namespace
