// The mission-start hint: the level table's goal and time limit with the main controls, shown
// on the gameplay HUD at start and gone a few seconds later.

#include <gtest/gtest.h>

#include <string>

#include "game/level_table.h"
#include "game/mission_hint.h"
#include "tests/game/mission_fixture.h"

namespace {

using gametest::MissionTest;

TEST_F(MissionTest, LevelZeroShowsItsGoalAndTheMainControls) {
  StartMission(0);
  EXPECT_EQ(text("Canvas/MissionHint"), "Kill 2 soldiers in 60 s");
  const std::string controls = text("Canvas/MissionHint/Controls");
  for (const char* control : {"WASD", "Fire", "Aim", "Crouch", "Reload", "Guns 1 2 3", "Orders F", "Pause"}) {
    EXPECT_NE(controls.find(control), std::string::npos) << control;
  }
}

TEST_F(MissionTest, EveryLevelsHintShowsItsGoalAndTimeLimitFromTheLevelTable) {
  for (const game::LevelRow& row : game::kLevelTable) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    Restart();
    StartMission(row.level);
    const std::string goal = "Kill " + std::to_string(row.enemiesToKill) + " soldiers in " +
                             std::to_string(static_cast<int>(row.timeLimitSeconds)) + " s";
    EXPECT_EQ(text("Canvas/MissionHint"), goal);
  }
}

TEST_F(MissionTest, TheHintGoesAfterItsSeconds) {
  StartMission(3);
  ASSERT_NE(runtime().Find("Canvas/MissionHint"), nullptr);
  RunFrames(5 * 60);
  EXPECT_NE(runtime().Find("Canvas/MissionHint"), nullptr) << "still up after 5 s";
  RunFrames(2 * 60);
  EXPECT_EQ(runtime().Find("Canvas/MissionHint"), nullptr);
}

}  // namespace
