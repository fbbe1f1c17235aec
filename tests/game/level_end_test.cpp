/*
 * Plays levels to their end by kills, timeout, death or a direct fail, and checks that each ending
 * happens once and has the right effects. An ending first marks the level finished; the result
 * panel follows after a delay, and the game freezes shortly after that. A win pays its coins and
 * moves the progress counter no earlier than the panel. Several tests therefore keep running
 * frames past the panel, to catch a second payment or a rival ending that arrives late.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/minimap/minimap.h"
#include "tests/game/mission_fixture.h"

namespace {

using gametest::MissionTest;

// Exactly representable in binary, so 240 frames add up to 60 s with no rounding and the last
// frame of a countdown can be hit on purpose.
constexpr float kQuarter = 0.25f;

// The success routine logs the progress counter as the bare value, a line of its own.
size_t LinesReading(const engine::CaptureSink& logs, const std::string& text) {
  const std::vector<std::string> lines = logs.Lines();
  // Compares whole lines, so looking for "1" does not count "11" or a sentence that contains the
  // digit.
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

TEST_F(MissionTest, EachSoldierCountsOnceAndLeavesTheMinimap) {
  StartMission(0);
  // Kept as a pointer because the test goes on hitting this soldier after its death, when a new
  // list of the living would give another one.
  soldiers::EnemySoldier* first = livingSoldiers().front();
  auto* marker = first->object().GetComponentInChildren<minimap::MinimapMarker>(true);
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->shown);

  fps::Damage shot{first->transform().position(), 60, nullptr, false};
  fps::DealDamage(first->object(), shot);  // 40 left: alive
  RunFrames(1);
  EXPECT_EQ(text("Canvas/KillCounter"), "0/2");
  fps::DealDamage(first->object(), shot);
  fps::DealDamage(first->object(), shot);  // the body
  first->DeathCheck();                     // a second check of the same death
  RunFrames(1);
  // Two more hits and an extra check after the first shot add a single kill: 100 - 60 = 40, the
  // second shot kills, and the rest must be ignored.
  EXPECT_EQ(text("Canvas/KillCounter"), "1/2");
  EXPECT_FALSE(marker->shown);
  EXPECT_FALSE(controller().isFinishedLevel);
}

TEST_F(MissionTest, KillsPastTheTargetShowAndTheLevelIsWonOnce) {
  runtime().keys().SetInt(game::keys::kGameCurrency, 1000);
  StartMission(2);  // 4 to kill, 5 in the layout
  // Reaches the target of 4 and leaves one soldier alive, to be killed after the level is already
  // won.
  KillSoldiers(4);
  RunFrames(1);
  EXPECT_TRUE(controller().isFinishedLevel);
  KillSoldiers(1);
  RunFrames(1);
  EXPECT_EQ(text("Canvas/KillCounter"), "5/4");
  ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel"));
  RunFrames(600);
  // One payment of 300 on top of 1000. The late fifth kill and 600 more frames must not bring
  // another.
  EXPECT_EQ(key(game::keys::kGameCurrency), 1300);
  EXPECT_EQ(key(game::keys::kLevelInfo), 1);
  EXPECT_EQ(LinesReading(logs(), "1"), 1u);
  EXPECT_FALSE(logs().Contains("LevelInfo"));
}

TEST_F(MissionTest, TheLastKillInTheCountdownsLastFrameWins) {
  StartMission(0, kQuarter);
  KillSoldiers(1);
  // With the start's own frame this makes 240 quarter seconds, the whole 60 s of level 0.
  RunFrames(239, kQuarter);  // the countdown reaches 0 in this frame
  ASSERT_EQ(text("Canvas/Countdown"), "00 : 00");
  ASSERT_FALSE(controller().isFinishedLevel);
  // The second of the two kills needed, made after the frame that reached zero and before the one
  // that would fail the level.
  KillSoldiers(1);
  // The next frame both would end the level: the win test runs first.
  RunFrames(1, kQuarter);
  EXPECT_TRUE(controller().isFinishedLevel);
  ASSERT_TRUE(RunUntil([&] { return shown("Canvas/SuccessPanel"); }, 10, kQuarter));
  // Goes on well past the fail delay, so a fail routine started beside the win would have had time
  // to show its panel.
  RunFrames(20, kQuarter);
  EXPECT_FALSE(shown("Canvas/FailPanel"));
  EXPECT_EQ(logs().Count("Level Failed"), 0u);
  EXPECT_EQ(key(game::keys::kGameCurrency), 300);
}

// One win: the counter before it, the level played, and the counter and payment expected after it.
struct RewardCase {
  int progressBefore;
  int level;
  int progressAfter;
  int coinsPaid;
};

class RewardTest : public MissionTest, public testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTest, AWinPaysAndMovesTheProgressCounterOneStepAtMost) {
  runtime().keys().SetInt(game::keys::kLevelInfo, GetParam().progressBefore);
  runtime().keys().SetInt(game::keys::kGameCurrency, 120);
  StartMission(GetParam().level);
  // Takes the target from the running level, so the rows need not repeat it.
  KillSoldiers(static_cast<size_t>(controller().killTarget()));
  RunFrames(1);
  // Nothing is paid before the panel shows.
  RunFrames(80);
  EXPECT_FALSE(shown("Canvas/SuccessPanel"));
  EXPECT_EQ(key(game::keys::kGameCurrency), 120);
  ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel", 20));
  EXPECT_EQ(key(game::keys::kGameCurrency), 120 + GetParam().coinsPaid);
  EXPECT_EQ(key(game::keys::kLevelInfo), GetParam().progressAfter);
  // The counter is logged with a paid win even if it did not move, as in the replay row; an unpaid
  // win writes no such line.
  EXPECT_EQ(LinesReading(logs(), std::to_string(GetParam().progressAfter)), GetParam().coinsPaid > 0 ? 1u : 0u);
}

// Levels 0 to 10 pay 300 and the higher ones pay nothing. The counter goes up by one when the
// level is at or above it, and stops at 11.
INSTANTIATE_TEST_SUITE_P(Wins, RewardTest,
                         testing::Values(RewardCase{3, 7, 4, 300},    // one step, not a jump to 8
                                         RewardCase{3, 2, 3, 300},    // a replay below the counter
                                         RewardCase{0, 0, 1, 300},    // the first win
                                         RewardCase{10, 10, 11, 300}, // the counter's top
                                         RewardCase{11, 10, 11, 300},
                                         RewardCase{3, 11, 3, 0}, RewardCase{5, 12, 5, 0},
                                         RewardCase{5, 13, 5, 0}, RewardCase{11, 14, 11, 0}));

TEST_F(MissionTest, AWinOnABalanceNearTheTopHoldsAtTheLargestValue) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Only 47 below the largest 32-bit value, so adding 300 would overflow. The balance must stop at
  // the limit instead of turning negative.
  runtime().keys().SetInt(game::keys::kGameCurrency, 2147483600);
  StartMission(0);
  KillSoldiers(static_cast<size_t>(controller().killTarget()));
  ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel"));
  RunFrames(30);
  EXPECT_EQ(key(game::keys::kGameCurrency), kMax);
}

enum class Ending { Won, TimedOut };

class FreezeTest : public MissionTest, public testing::WithParamInterface<Ending> {};

TEST_P(FreezeTest, TheGameFreezesAFewTenthsAfterTheResultPanel) {
  const bool won = GetParam() == Ending::Won;
  StartMission(0, kQuarter);
  if (won) {
    KillSoldiers(2);
  } else {
    // One frame more than the countdown needs, since the level fails on the frame after zero.
    RunFrames(240, kQuarter);
  }
  const char* panel = won ? "Canvas/SuccessPanel" : "Canvas/FailPanel";
  ASSERT_TRUE(RunUntilShown(panel, 2000));
  // Read from the game clock, whose time stops with the time scale, so the difference measures
  // game time and not frames run.
  const double shownAt = runtime().clock().time();
  ASSERT_TRUE(RunUntil([&] { return timeScale() == 0; }, 600));
  // The freezing call came 0.3 s of game time after the panel; the frame after it is frozen.
  EXPECT_NEAR(runtime().clock().time() - shownAt, 0.3, 1.0 / 60 + 1e-6);
  EXPECT_TRUE(shown(panel));
}

INSTANTIATE_TEST_SUITE_P(Endings, FreezeTest, testing::Values(Ending::Won, Ending::TimedOut));

// A death ends the level only while it is running.
TEST_F(MissionTest, ADeathDuringPlayOpensTheFailPanel) {
  StartMission(4);
  RunFrames(30);
  HurtPlayer(120);
  // Checked without running a frame: the death itself ends the level, not a later poll of the
  // player's health.
  EXPECT_TRUE(controller().isFinishedLevel);
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel"));
  RunFrames(120);
  EXPECT_EQ(logs().Count("Level Failed"), 1u);
  EXPECT_FALSE(shown("Canvas/SuccessPanel"));
  EXPECT_EQ(runtime().activeSceneName(), "ShootingAlly");
}

TEST_F(MissionTest, ADeathAfterAWinOpensNoFailPanel) {
  StartMission(0);
  KillSoldiers(2);
  RunFrames(1);  // won
  // Killed at once: a fail routine started now would open its panel before the freeze.
  HurtPlayer(50);
  // Two hits of 50 use up all 100 hit points, so the player is dead while the success panel is
  // still pending.
  HurtPlayer(50);
  ASSERT_TRUE(RunUntilShown("Canvas/SuccessPanel"));
  RunFrames(300);
  EXPECT_FALSE(shown("Canvas/FailPanel"));
  EXPECT_EQ(logs().Count("Level Failed"), 0u);
  EXPECT_EQ(key(game::keys::kGameCurrency), 300);
}

TEST_F(MissionTest, ATimeoutFailsOnceEvenWhenThePlayerDiesBehindIt) {
  StartMission(0, kQuarter);
  RunFrames(240, kQuarter);
  ASSERT_TRUE(controller().isFinishedLevel);
  // The level is already finished but its panel is not up yet, so this death must not start a
  // second fail routine.
  HurtPlayer(200);  // during the fail routine's wait
  ASSERT_TRUE(RunUntil([&] { return shown("Canvas/FailPanel"); }, 20, kQuarter));
  RunFrames(40, kQuarter);
  EXPECT_EQ(logs().Count("Level Failed"), 1u);
  EXPECT_TRUE(logs().Contains("Level No . : 0"));
}

TEST_F(MissionTest, AFailFromAnInnocentShowsTheReasonOnce) {
  StartMission(0);
  // Set by hand before the fail, because the fail routine reads it to decide whether to show the
  // reason.
  controller().IsFromInnocent = true;
  controller().levelFail();
  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel"));
  EXPECT_TRUE(shown("Canvas/FailPanel/FailedReason"));
  // Cleared once used, so that a later ordinary fail does not show the same reason.
  EXPECT_FALSE(controller().IsFromInnocent);
}

TEST_F(MissionTest, AnOrdinaryFailShowsNoReason) {
  StartMission(0);
  controller().levelFail();
  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel"));
  EXPECT_FALSE(shown("Canvas/FailPanel/FailedReason"));
}

}  // namespace
