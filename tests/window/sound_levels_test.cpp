// The settings panel's levels reach the main menu's music: the music level and the master level
// both turn it down, and together they multiply. (That effects ignore the music level is checked
// on the backends, in the audio tests.)

#include <gtest/gtest.h>

#include "game/sound_manager.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"
#include "platform/window/sound_levels.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr char kSettings[] = "Canvas/SettingsPanel";

class SoundLevelsTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseProjectContent();
    Start("MainMenu");
    RunFrames(2);
    ASSERT_NE(game::SoundManager::instance, nullptr);
    music = game::SoundManager::instance->BgSound.get();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->isPlaying());
    ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/SettingsButton"));
    RunFrames(1);
  }
  void PressTimes(const std::string& button, int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(engine::ui::Press(runtime(), std::string(kSettings) + "/" + button));
    window::ApplySoundLevels(runtime(), engine::Settings(runtime()).settings());
    RunFrames(1);
  }
  engine::AudioSource* music = nullptr;
};

TEST_F(SoundLevelsTest, MusicLevelScalesTheMusicOnly) {
  PressTimes("MusicVolumeDown", 4);
  EXPECT_NEAR(audio().musicVolume(), 0.6f, 1e-5f);
  EXPECT_NEAR(audio().HeardVolume(music->id()), 0.6f, 1e-5f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(audio().masterVolume(), 1.0f);

  PressTimes("MusicVolumeDown", 10);
  EXPECT_EQ(audio().HeardVolume(music->id()), 0.0f);
  EXPECT_TRUE(music->isPlaying());  // silent, still going: turning it up resumes where it is
}

TEST_F(SoundLevelsTest, MasterLevelScalesMusicAndEffects) {
  PressTimes("MasterVolumeDown", 5);
  EXPECT_NEAR(audio().masterVolume(), 0.5f, 1e-5f);
  EXPECT_EQ(audio().musicVolume(), 1.0f);
  EXPECT_NEAR(audio().HeardVolume(music->id()), 0.5f, 1e-5f);
  PressTimes("MusicVolumeDown", 5);
  EXPECT_NEAR(audio().HeardVolume(music->id()), 0.25f, 1e-5f);
}

}  // namespace
