/*
 * Checks that the sound manager stays single across scene loads, starts afresh with a new runtime,
 * and plays its music and clicks as expected. The audio side is silent and keeps a record of the
 * plays, and the tests read that record and the voice count instead of listening. Menu and Store
 * hold the same scene, so going from one to the other brings in a second manager.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "game/saved_keys.h"
#include "game/sound_manager.h"
#include "tests/support/game_fixture.h"

namespace {

using game::SoundManager;

// BgSound names the object that carries the manager itself, so the music is the AudioSource beside
// it.
constexpr char kSingletonScene[] = R"({"objects": [
  {"name": "SoundManager", "components": [
    {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": true},
    {"type": "SoundManager", "BgSound": "SoundManager", "ButtonClickedSound": "sounds/click.wav"}]}
]})";

class SoundManagerTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The scenes name clip files, so the project's sounds are copied into the test's own content
    // folder first.
    std::filesystem::copy(testsupport::ProjectContentDir() / "sounds", config_.contentDir / "sounds",
                          std::filesystem::copy_options::recursive);
    WriteScene("Menu", kSingletonScene);
    WriteScene("Store", kSingletonScene);
  }
  // Counts starts of the music, not voices: a copy that began playing before it was destroyed
  // would raise it to 2.
  int MusicPlays() {
    const auto& played = audio().Played();
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [](const engine::SilentPlayRecord& r) { return r.clipName == "music_loop"; }));
  }
};

TEST_F(SoundManagerTest, TheFirstCopyOwnsMusicAndClickAndLaterCopiesDestroyThemselves) {
  Start("Menu");
  SoundManager* first = SoundManager::instance;
  ASSERT_NE(first, nullptr);
  RunFrames(30);
  ASSERT_TRUE(runtime().LoadScene("Store"));
  RunFrames(1);
  EXPECT_EQ(SoundManager::instance, first);
  // The copy the new scene brought is gone at once, with its audio source: one music voice.
  EXPECT_EQ(runtime().FindObjectsOfType<SoundManager>().size(), 1u);
  EXPECT_EQ(MusicPlays(), 1);
  EXPECT_TRUE(first->BgSound->isPlaying());

  game::PlayClick();
  game::PlayClick();  // a second click overlaps the first
  const auto& played = audio().Played();
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played.back().clipName, "click");
  EXPECT_TRUE(played.back().oneShot);
  EXPECT_FLOAT_EQ(played.back().volume, 1.0f);
  EXPECT_EQ(first->GetComponent<engine::AudioSource>()->isPlaying(), true);
  EXPECT_EQ(audio().VoiceCount(audio().Played().back().source), 3);  // music + two clicks
}

TEST_F(SoundManagerTest, StopBgMusicSilencesWithoutStoppingSoTheMusicResumesWhereItWas) {
  Start("Menu");
  RunFrames(60);
  engine::AudioSource& music = *SoundManager::instance->BgSound;
  const double before = music.time();
  EXPECT_NEAR(before, 1.0, 0.05);
  SoundManager::instance->StopBgMusic();
  RunFrames(60);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume, 0.0f);
  SoundManager::instance->PlayBgSound();
  RunFrames(1);
  EXPECT_FLOAT_EQ(music.volume, 1.0f);
  // About 1 s had played before; 61 more frames bring it to about 2 s, above the 1.9 s asked,
  // while a restart would read near 0.
  EXPECT_GT(music.time(), before + 0.9);  // it went on under the silence, not back to the start
}

TEST_F(SoundManagerTest, ClickWithoutASingletonDoesNothing) {
  WriteScene("Bare", R"({"objects": [{"name": "Nothing"}]})");
  Start("Bare");
  EXPECT_EQ(SoundManager::instance, nullptr);
  game::PlayClick();
  EXPECT_TRUE(audio().Played().empty());
}

TEST_F(SoundManagerTest, ANewRuntimeStartsWithFreshSingletonsAndAFreshStoreReadsZero) {
  Start("Menu");
  // A value other than 0, so that the reset below can be seen.
  game::GameManager::Instance().KilledEnemiesCount = 7;
  Restart();
  EXPECT_EQ(SoundManager::instance, nullptr);
  EXPECT_EQ(game::GameManager::Instance().KilledEnemiesCount, 0);
  EXPECT_FALSE(game::GameManager::Instance().IsForHealth);
  for (const char* key : {game::keys::kGameCurrency, game::keys::kLevelInfo, game::keys::kLevel,
                          game::keys::kCurrentGunIndex, game::keys::kBuyGun1}) {
    EXPECT_EQ(runtime().keys().GetInt(key), 0) << key;
  }
}

}  // namespace
