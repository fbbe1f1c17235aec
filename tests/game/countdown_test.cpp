#include <gtest/gtest.h>

#include "tests/game/mission_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using gametest::MissionTest;

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};

// Looks the label up afresh on each call and returns a copy of its colour. The label must exist in
// the loaded scene, since neither lookup is checked for null.
engine::Color CountdownColour(engine::Runtime& runtime) {
  return runtime.Find("Canvas/Countdown")->GetComponent<engine::Label>()->color;
}

// Quarter-second frames add up exactly, so the time left is known to the bit.
constexpr float kQuarter = 0.25f;

struct CountdownCase {
  int framesAfterStart;  // quarter-second frames after the first one
  const char* shows;
  bool red;
};

class CountdownTest : public MissionTest, public testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, TheLabelShowsMinutesAndSecondsAndTurnsRedBelowTen) {
  StartMission(1, kQuarter);  // 90 s
  RunFrames(GetParam().framesAfterStart, kQuarter);
  EXPECT_EQ(text("Canvas/Countdown"), GetParam().shows);
  // The tolerance is 0: the label must carry exactly one of the two colours, so a gradual fade
  // towards red would not pass.
  EXPECT_VEC_NEAR(CountdownColour(runtime()), GetParam().red ? kRed : kWhite, 0);
}

// Time left = 90 - 0.25 x (frames + 1).
INSTANTIATE_TEST_SUITE_P(TimeLeft, CountdownTest,
                         testing::Values(CountdownCase{99, "01 : 05", false},    // 65 s
                                         CountdownCase{95, "01 : 06", false},    // 66 s
                                         CountdownCase{218, "00 : 35", false},   // 35.25 s
                                         CountdownCase{319, "00 : 10", false},   // 10 s is not below 10
                                         CountdownCase{320, "00 : 09", true},    // 9.75 s
                                         CountdownCase{356, "00 : 00", true}));  // 0.75 s

// Reaching zero and failing are separate frames. The start's frame plus 238 more use 59.75 of the
// 60 s, the next frame brings the time to 0 with play still running, and only the one after it
// ends the level.
TEST_F(MissionTest, TheFrameThatCrossesZeroShowsZeroAndTheNextOneFails) {
  StartMission(0, kQuarter);  // 60 s
  RunFrames(238, kQuarter);   // 0.25 s left
  ASSERT_EQ(text("Canvas/Countdown"), "00 : 00");
  RunFrames(1, kQuarter);  // reaches 0 exactly
  EXPECT_EQ(text("Canvas/Countdown"), "00 : 00");
  EXPECT_FALSE(controller().isFinishedLevel);
  EXPECT_TRUE(shown("Canvas/Crosshair"));

  RunFrames(1, kQuarter);
  EXPECT_TRUE(controller().isFinishedLevel);
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  EXPECT_FALSE(shown("Canvas/Minimap"));
  // The HUD goes at once but the panel waits, so a test that looks for the panel must first run
  // out the delay.
  EXPECT_FALSE(shown("Canvas/FailPanel"));
  // 1.6 s later (seven quarter frames reach 1.75 s; six reach only 1.5 s).
  RunFrames(6, kQuarter);
  EXPECT_FALSE(shown("Canvas/FailPanel"));
  RunFrames(1, kQuarter);
  EXPECT_TRUE(shown("Canvas/FailPanel"));
  EXPECT_EQ(logs().Count("Level Failed"), 1u);
}

// Steps of 7 s never land on zero: 60 - 7 x 8 = 4, and the ninth frame would leave -3. The label
// must hold at zero rather than format a negative time.
TEST_F(MissionTest, ALongFrameThatJumpsPastZeroStillShowsZero) {
  StartMission(0, 7);  // 53 s left after the first frame
  RunFrames(7, 7);     // 4 s left
  ASSERT_EQ(text("Canvas/Countdown"), "00 : 04");
  RunFrames(1, 7);  // 3 s past zero
  EXPECT_EQ(text("Canvas/Countdown"), "00 : 00");
}

TEST_F(MissionTest, PauseFreezesTheCountdownWhileTheHudKeepsUpdating) {
  StartMission(1);
  RunFrames(59);  // one second in
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/Crosshair/PauseButton"));
  EXPECT_TRUE(shown("Canvas/PausePanel"));
  EXPECT_FALSE(shown("Canvas/Crosshair"));
  EXPECT_FALSE(shown("Canvas/Minimap"));
  RunFrames(1);  // the time scale set by the press applies from this frame
  // Read after the extra frame, so that any time the press let through is already included and the
  // value can be compared for equality later.
  const float frozenAt = controller().timeLeft();
  const std::string label = text("Canvas/Countdown");

  // Five seconds of frames at 1/60 s, far more than the comparison below would tolerate if the
  // countdown still ran.
  RunFrames(300);
  EXPECT_FLOAT_EQ(timeScale(), 0);
  EXPECT_FLOAT_EQ(controller().timeLeft(), frozenAt);
  EXPECT_EQ(text("Canvas/Countdown"), label);
  // The per-frame work goes on: a hit taken while paused shows on the bar.
  HurtPlayer(40);
  RunFrames(1);
  EXPECT_FLOAT_EQ(runtime().Find("Canvas/HealthBar")->GetComponent<engine::Image>()->fillAmount, 0.6f);

  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/PausePanel/ResumeButton"));
  EXPECT_FALSE(shown("Canvas/PausePanel"));
  EXPECT_TRUE(shown("Canvas/Crosshair"));
  EXPECT_TRUE(shown("Canvas/Minimap"));
  // Sixty frames of 1/60 s take one second off the frozen value, so the pause itself costs the
  // player no time.
  RunFrames(60);
  EXPECT_NEAR(controller().timeLeft(), frozenAt - 1.0f, 1e-3f);
  // Each press played the click.
  size_t clicks = 0;
  // Adds 1 for each played clip whose name contains "click", which leaves other sounds out of the
  // count.
  for (const auto& play : audio().Played()) clicks += play.clipName.find("click") != std::string::npos;
  EXPECT_EQ(clicks, 2u);
}

struct HealthCase {
  float damage;
  int wholeHitPoints;
  float bar;
};

class HealthBarTest : public MissionTest, public testing::WithParamInterface<HealthCase> {};

// The fraction is dropped, not rounded, and the bar is filled from the whole number: 100 - 0.3 =
// 99.7 gives 99 and a fill of 0.99.
TEST_P(HealthBarTest, TheBarShowsWholeHitPoints) {
  StartMission(0);
  HurtPlayer(GetParam().damage);
  RunFrames(1);
  EXPECT_EQ(controller().PlayerHealth, GetParam().wholeHitPoints);
  EXPECT_FLOAT_EQ(runtime().Find("Canvas/HealthBar")->GetComponent<engine::Image>()->fillAmount, GetParam().bar);
}

// The last two rows bracket death: 1.1 left still shows 1, while damage far beyond 100 shows 0 and
// not a negative number.
INSTANTIATE_TEST_SUITE_P(HitPoints, HealthBarTest,
                         testing::Values(HealthCase{0.3f, 99, 0.99f},   // 99.7 hit points
                                         HealthCase{49.5f, 50, 0.5f},   // 50.5
                                         HealthCase{98.9f, 1, 0.01f},   // 1.1, still alive
                                         HealthCase{250, 0, 0.0f}));    // dead

TEST_F(MissionTest, APendingHealthRewardRefillsThePlayerOnce) {
  StartMission(0);
  HurtPlayer(70);
  runtime().keys().SetInt(game::keys::kForHealthFunc, 1);
  RunFrames(1);
  EXPECT_FLOAT_EQ(player().hitPoints, 100);
  EXPECT_FALSE(shown("Canvas/WatchVideoButton"));
  // The key is cleared when the reward is used. If it stayed at 1, the 30 damage below would be
  // healed again and the player would not remain at 70.
  EXPECT_EQ(key(game::keys::kForHealthFunc), 0);
  HurtPlayer(30);
  RunFrames(5);
  EXPECT_FLOAT_EQ(player().hitPoints, 70);
}

// Pressing the button only raises the flag. The player stays at 100 - 70 = 30 and the button stays
// up, because the refill depends on the stored key that the test above sets.
TEST_F(MissionTest, TheWatchVideoButtonOnlyAsksForTheReward) {
  StartMission(0);
  HurtPlayer(70);
  ASSERT_TRUE(engine::ui::Press(runtime(), "Canvas/WatchVideoButton"));
  RunFrames(5);
  EXPECT_TRUE(game::GameManager::Instance().IsForHealth);
  EXPECT_FLOAT_EQ(player().hitPoints, 30);
  EXPECT_TRUE(shown("Canvas/WatchVideoButton"));
}

TEST_F(MissionTest, AHealthRewardArrivingAfterThePlayerWentDownRaisesNoOne) {
  StartMission(4);
  RunFrames(30);
  HurtPlayer(120);
  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel"));
  runtime().keys().SetInt(game::keys::kForHealthFunc, 1);
  RunFrames(2);
  EXPECT_FALSE(player().alive());
  EXPECT_LE(player().hitPoints, 0);
  EXPECT_EQ(key(game::keys::kForHealthFunc), 0);
}

}  // namespace
