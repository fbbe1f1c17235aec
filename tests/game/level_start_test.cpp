/*
 * Checks what a mission looks like right after it starts: the layout, spawn, time limit and kill
 * target chosen by the saved level, and the counters that are reset or advanced. The saved keys
 * must be written before the mission starts, and the start runs one frame, so expected times are
 * one frame short of the limit. The remaining tests cover a level number outside the table and the
 * stored player level, which is compared with the head shots once per frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "tests/game/mission_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using gametest::MissionTest;

// The expected start of one level; the target is both the kills needed and the second number of
// the kill counter.
struct LevelCase {
  int level;
  float timeLimit;
  int target;
  const char* firstFrameCountdown;  // one 1/60 s frame after the start
};

class LevelTableTest : public MissionTest, public testing::WithParamInterface<LevelCase> {};

// Pads the number to two digits, so level 7 gives "Levels/Level07".
std::string LayoutPath(int level) {
  char path[32];
  std::snprintf(path, sizeof path, "Levels/Level%02d", level);
  return path;
}

TEST_P(LevelTableTest, TheSavedLevelPicksItsLayoutSpawnTimerAndTarget) {
  const LevelCase& row = GetParam();
  StartMission(row.level);

  // Walks all 15 layouts rather than just the expected one, so a second layout left visible also
  // fails.
  for (int other = 0; other < 15; ++other) {
    EXPECT_EQ(shown(LayoutPath(other)), other == row.level) << LayoutPath(other);
  }
  char spawn[32];
  std::snprintf(spawn, sizeof spawn, "Spawnpoints/Spawn%02d", row.level);
  EXPECT_VEC_NEAR(runtime().Find("Player")->transform().position(), runtime().Find(spawn)->transform().position(), 1e-5f);

  // The first frame has already been taken off: level 0 has 60 - 1/60 s left, about 59.98, which
  // the label cuts down to 59.
  EXPECT_NEAR(controller().timeLeft(), row.timeLimit - kFrameTime, 1e-3f);
  EXPECT_EQ(controller().killTarget(), row.target);
  EXPECT_EQ(text("Canvas/Countdown"), row.firstFrameCountdown);
  EXPECT_EQ(text("Canvas/KillCounter"), "0/" + std::to_string(row.target));
  // Every layout holds enough soldiers to be won.
  EXPECT_GE(livingSoldiers().size(), static_cast<size_t>(row.target));
  EXPECT_TRUE(logs().Contains("Level No . : " + std::to_string(row.level)));
}

// Levels 0 to 14 in order. The label is minutes and seconds of the limit less one frame: 450 s
// becomes 449.98, which is 7 x 60 + 29.
INSTANTIATE_TEST_SUITE_P(
    AllLevels, LevelTableTest,
    testing::Values(LevelCase{0, 60, 2, "00 : 59"}, LevelCase{1, 90, 3, "01 : 29"}, LevelCase{2, 120, 4, "01 : 59"},
                    LevelCase{3, 110, 5, "01 : 49"}, LevelCase{4, 100, 6, "01 : 39"}, LevelCase{5, 150, 7, "02 : 29"},
                    LevelCase{6, 180, 8, "02 : 59"}, LevelCase{7, 150, 10, "02 : 29"},
                    LevelCase{8, 240, 12, "03 : 59"}, LevelCase{9, 240, 14, "03 : 59"},
                    LevelCase{10, 360, 15, "05 : 59"}, LevelCase{11, 420, 20, "06 : 59"},
                    LevelCase{12, 300, 21, "04 : 59"}, LevelCase{13, 360, 22, "05 : 59"},
                    LevelCase{14, 450, 23, "07 : 29"}));

TEST_F(MissionTest, ASavedLevelWithNoRowIsWonOnTheFirstFrameWithoutReward) {
  runtime().keys().SetInt(game::keys::kGameCurrency, 50);
  const engine::Vec3 placed = engine::Vec3(0, 0, 0);
  // The first number past the table, whose last level is 14.
  StartMission(15);

  for (int level = 0; level < 15; ++level) EXPECT_FALSE(shown(LayoutPath(level)));
  EXPECT_VEC_NEAR(runtime().Find("Player")->transform().position(), placed, 1e-6f);
  // No frame time has come off the 1000, unlike in a normal level, because the level is already
  // won on that frame.
  EXPECT_FLOAT_EQ(controller().timeLeft(), 1000);
  EXPECT_EQ(controller().killTarget(), 0);
  // With a target of 0, no kills are enough, so the win test passes at once. The win opens its
  // panel but pays nothing and leaves the progress counter alone.
  EXPECT_TRUE(controller().isFinishedLevel);
  EXPECT_EQ(text("Canvas/KillCounter"), "0/0");
  ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel"));
  EXPECT_EQ(key(game::keys::kGameCurrency), 50);
  EXPECT_EQ(key(game::keys::kLevelInfo), 0);
  EXPECT_EQ(logs().Count("Level Failed"), 0u);
}

TEST_F(MissionTest, LevelStartResetsTheKillCounterAndKeepsTheCarIndex) {
  // The manager is a single shared instance, so a count from one mission would carry into the next
  // if the start did not reset it. Left at 9 it would already exceed level 3's target of 5.
  game::GameManager::Instance().KilledEnemiesCount = 9;  // left over from the last mission
  runtime().keys().SetInt(game::keys::kSelectedCarIndex, 4);
  StartMission(3);
  EXPECT_EQ(kills(), 0);
  EXPECT_EQ(text("Canvas/KillCounter"), "0/5");
  EXPECT_FALSE(controller().isFinishedLevel);
  // The panels start hidden; the HUD shows.
  for (const char* panel : {"Canvas/SuccessPanel", "Canvas/FailPanel", "Canvas/PausePanel"}) EXPECT_FALSE(shown(panel));
  for (const char* hud : {"Canvas/Crosshair", "Canvas/Minimap", "Canvas/WatchVideoButton"}) EXPECT_TRUE(shown(hud));
}

// On a fresh install both numbers start at 0, and 0 head shots against a threshold of 0 count as
// one step. That raises the threshold to 5, which 0 does not reach, so the 29 or more later frames
// add nothing.
TEST_F(MissionTest, ThePlayerLevelGrowsOnceOnAFreshInstall) {
  StartMission(0);
  RunFrames(30);
  EXPECT_EQ(key(game::keys::kPlayerLevel), 1);
  EXPECT_EQ(key(game::keys::kLevelNumber), 5);
}

TEST_F(MissionTest, ThePlayerLevelFollowsTheHeadShots) {
  runtime().keys().SetInt(game::keys::kHeadShots, 12);
  runtime().keys().SetInt(game::keys::kLevelNumber, 5);
  runtime().keys().SetInt(game::keys::kPlayerLevel, 1);
  StartMission(0);
  RunFrames(5);
  // 12 >= 5 and 12 >= 10 pass, 12 >= 15 does not: two levels up, one per frame.
  EXPECT_EQ(key(game::keys::kPlayerLevel), 3);
  EXPECT_EQ(key(game::keys::kLevelNumber), 15);
}

// The threshold starts 3 below the limit and a step adds 5, so it has to stop at the limit.
TEST_F(MissionTest, ThePlayerLevelStepsHoldAtTheLargestValueInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // One step is due; a wrapped "LevelNumber" would turn negative and make one due every frame.
  runtime().keys().SetInt(game::keys::kHeadShots, kMax - 1);
  // Head shots stay one below the limit on purpose: they pass this threshold once, but not the one
  // held at the limit, so no second step is due.
  runtime().keys().SetInt(game::keys::kLevelNumber, kMax - 3);
  runtime().keys().SetInt(game::keys::kPlayerLevel, kMax - 1);
  StartMission(0);
  RunFrames(30);
  EXPECT_EQ(key(game::keys::kLevelNumber), kMax);
  EXPECT_EQ(key(game::keys::kPlayerLevel), kMax);
}

}  // namespace
