#include <gtest/gtest.h>

#include "game/saved_keys.h"
#include "game/scene_music.h"
#include "game/sound_manager.h"
#include "tests/support/game_fixture.h"

namespace {

// The sound object as the screens carry it, and a scene's music choice.
std::string SceneWith(const std::string& music) {
  return R"({"objects": [
  {"name": "SoundManager", "components": [
    {"type": "AudioSource", "clip": "sounds/music_loop.wav", "loop": true},
    {"type": "SoundManager", "BgSound": "SoundManager", "ButtonClickedSound": "sounds/click.wav"}]},
  {"name": "SceneMusic", "components": [)" + music + R"(]}]})";
}

class SceneMusicTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::filesystem::copy(testsupport::ProjectContentDir() / "sounds", config_.contentDir / "sounds",
                          std::filesystem::copy_options::recursive);
    // Two tracks of our own, so the test needs no installed package.
    std::filesystem::create_directories(config_.contentDir / "sounds" / "tracks");
    for (const char* name : {"calm", "fight_a", "fight_b"}) {
      std::filesystem::copy_file(config_.contentDir / "sounds" / "npc_joke1.wav",
                                 config_.contentDir / "sounds" / "tracks" / (std::string(name) + ".wav"));
    }
    WriteScene("Menu", SceneWith(R"({"type": "SceneMusic", "track": "sounds/tracks/calm.wav"})"));
    WriteScene("Store", SceneWith(R"({"type": "SceneMusic", "track": "sounds/tracks/calm.wav"})"));
    WriteScene("Mission", SceneWith(R"({"type": "SceneMusic", "levelTracks": ["sounds/tracks/fight_a.wav",
                                        "sounds/tracks/fight_b.wav"]})"));
    WriteScene("Broken", SceneWith(R"({"type": "SceneMusic", "track": "sounds/tracks/missing.ogg"})"));
    Restart();
  }
  engine::AudioSource& music() { return *game::SoundManager::instance->BgSound; }
  int Starts(const std::string& clip) {
    int n = 0;
    for (const auto& play : audio().Played()) n += play.clipName == clip && !play.oneShot;
    return n;
  }
  // Switches scenes and runs until the music source plays `track` (read off the frame, so in
  // real time).
  void Switch(const char* scene, const std::string& track) {
    ASSERT_TRUE(runtime().LoadScene(scene));
    RunFrames(2);
    ASSERT_TRUE(RunUntilReal([&] { return music().clip.path == track && music().isPlaying(); }, 10)) << track;
  }
  void Begin() {
    Start("Menu");
    ASSERT_TRUE(RunUntilReal([&] { return music().clip.path == "sounds/tracks/calm.wav"; }, 10));
  }
};

TEST_F(SceneMusicTest, TheMenuTrackPlaysOnTheScreensAndKeepsPlayingAcrossThem) {
  // The track is read on a thread of its own; whether that is done after the first frame is the
  // machine's business, so only the track it ends on is held.
  Start("Menu");
  ASSERT_TRUE(RunUntilReal([&] { return music().clip.path == "sounds/tracks/calm.wav"; }, 10));
  EXPECT_TRUE(music().isPlaying());
  EXPECT_TRUE(music().loop);
  EXPECT_TRUE(music().music);
  RunFrames(30);
  const double into = music().time();
  Switch("Store", "sounds/tracks/calm.wav");
  RunFrames(3);
  EXPECT_EQ(Starts("calm"), 1) << "the same track is not restarted";
  EXPECT_GT(music().time(), into);
}

TEST_F(SceneMusicTest, AMissionPlaysABattleTrackByLevel) {
  struct Case {
    int level;
    const char* track;
  };
  for (Case c : {Case{0, "sounds/tracks/fight_a.wav"}, Case{1, "sounds/tracks/fight_b.wav"},
                 Case{4, "sounds/tracks/fight_a.wav"}}) {
    SCOPED_TRACE(c.level);
    Begin();
    runtime().keys().SetInt(game::keys::kLevel, c.level);
    Switch("Mission", c.track);
  }
}

TEST_F(SceneMusicTest, MusicTheGameSilencedStaysSilentThroughATrackChange) {
  Begin();
  game::SoundManager::instance->StopBgMusic();
  Switch("Mission", "sounds/tracks/fight_a.wav");
  EXPECT_EQ(audio().HeardVolume(music().id()), 0.0f);
  game::SoundManager::instance->PlayBgSound();
  RunFrames(1);
  EXPECT_GT(audio().HeardVolume(music().id()), 0.0f);
}

TEST_F(SceneMusicTest, ATrackThatDoesNotLoadLeavesTheMusicPlaying) {
  Begin();
  ASSERT_TRUE(runtime().LoadScene("Broken"));
  ASSERT_TRUE(RunUntilReal([&] { return logs().Count("missing.ogg") == 1; }, 10));
  RunFrames(3);
  EXPECT_EQ(music().clip.path, "sounds/tracks/calm.wav");
  EXPECT_TRUE(music().isPlaying());
  EXPECT_EQ(logs().Count("missing.ogg"), 1u);
}

}  // namespace
