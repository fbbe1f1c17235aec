// The mission-start hint: the level table's goal and time limit with the main controls, shown
// on the gameplay HUD at start and gone a few seconds later.

#include <gtest/gtest.h>

#include <string>

#include "game/level_table.h"
#include "game/mission_hint.h"
#include "tests/game/mission_fixture.h"

namespace {

using gametest::MissionTest;

TEST(MissionHintText, LevelZeroReadsAsTheGoalAndTheControls) {
  const std::string hint = game::MissionHintText(*game::FindLevelRow(0));
  EXPECT_EQ(hint.substr(0, hint.find('\n')), "Kill 2 soldiers in 60 s");
  for (const char* control : {"WASD", "Fire", "Aim", "Crouch", "Reload", "Pause"}) {
    EXPECT_NE(hint.find(control), std::string::npos) << control;
  }
}

TEST_F(MissionTest, EveryLevelsHintShowsItsGoalAndTimeLimitFromTheLevelTable) {
  for (const game::LevelRow& row : game::kLevelTable) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    Restart();
    StartMission(row.level);
    const std::string shown = text("Canvas/MissionHint");
    const std::string goal = "Kill " + std::to_string(row.enemiesToKill) + " soldiers in " +
                             std::to_string(static_cast<int>(row.timeLimitSeconds)) + " s";
    EXPECT_EQ(shown.substr(0, shown.find('\n')), goal);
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
