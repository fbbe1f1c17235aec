// The human profile's hand: the table stays within what a person can do, the first move at a
// new figure waits for the reaction drawn for it, the turn never beats the wrist's limit and
// eases in, and the aim error grows with distance and the figure's speed.

#include <gtest/gtest.h>

#include <cmath>

#include "bot/human_aim.h"

namespace {

TEST(HumanProfileTest, TheTableHoldsAPersonsBounds) {
  const bot::HumanProfile& p = bot::kHumanProfile;
  EXPECT_GE(p.reactionMinSeconds, 0.25f);
  EXPECT_LE(p.reactionMaxSeconds, 0.45f);
  EXPECT_LT(p.reactionMinSeconds, p.reactionMaxSeconds);
  EXPECT_LE(p.maxTurnDegreesPerSecond, 300);
  EXPECT_GT(p.easeSeconds, 0) << "the turn eases";
  EXPECT_GE(p.aimedErrorDegrees, 1);
  EXPECT_GE(p.hipErrorDegrees, 3);
  EXPECT_GT(p.errorDegreesPerMetre, 0);
  EXPECT_GT(p.errorDegreesPerSpeed, 0);
  EXPECT_GT(p.trackingLagSeconds, 0);
  EXPECT_GE(p.minFigurePixels, 6);
}

TEST(HumanAimTest, EachNewFigureDrawsAReactionInRangeAndNoTurnComesSooner) {
  bot::HumanAim aim(bot::kHumanProfile, 7);
  constexpr float dt = 1.0f / 60.0f;
  float least = 1, most = 0;
  for (int figure = 0; figure < 200; ++figure) {
    aim.NewFigure();
    const float reaction = aim.reaction();
    least = std::min(least, reaction);
    most = std::max(most, reaction);
    ASSERT_GE(reaction, 0.25f);
    ASSERT_LE(reaction, 0.45f);
    float firstMove = -1;
    for (int frame = 1; frame <= 60 && firstMove < 0; ++frame) {
      const bot::HumanAim::Turn turn = aim.Step(40, -5, dt);
      if (turn.yaw != 0 || turn.pitch != 0) firstMove = static_cast<float>(frame) * dt;
    }
    ASSERT_GE(firstMove, reaction) << "figure " << figure;
  }
  EXPECT_GT(most - least, 0.1f) << "the reaction is drawn, not fixed";
}

TEST(HumanAimTest, TheTurnNeverBeatsTheLimitAndSlowsNearTheTarget) {
  bot::HumanProfile profile;
  profile.reactionMinSeconds = profile.reactionMaxSeconds = 0;
  bot::HumanAim aim(profile, 1);
  constexpr float dt = 1.0f / 60.0f;
  float error = 170;
  float fastest = 0, lastStep = 1e9f;
  for (int frame = 0; frame < 120; ++frame) {
    const bot::HumanAim::Turn turn = aim.Step(error, 0, dt);
    const float step = std::abs(turn.yaw);
    fastest = std::max(fastest, step / dt);
    if (error < 10) {
      EXPECT_LE(step, lastStep + 1e-5f) << "the hand slows as it closes in";
    }
    lastStep = step;
    error -= turn.yaw;
  }
  EXPECT_LE(fastest, 300.0f + 1e-3f);
  EXPECT_GT(fastest, 250.0f) << "a long turn runs at about the limit";
  EXPECT_LT(std::abs(error), 0.5f) << "two seconds are enough to settle on it";
}

TEST(HumanAimTest, TheAimErrorIsAtLeastADegreeAimedAndThreeFromTheHipAndGrowsWithDistanceAndSpeed) {
  const bot::HumanAim aim(bot::kHumanProfile, 1);
  EXPECT_GE(aim.ErrorDegrees(true, 0, 0), 1.0f);
  EXPECT_GE(aim.ErrorDegrees(false, 0, 0), 3.0f);
  EXPECT_GT(aim.ErrorDegrees(true, 40, 0), aim.ErrorDegrees(true, 10, 0));
  EXPECT_GT(aim.ErrorDegrees(true, 10, 3), aim.ErrorDegrees(true, 10, 0));
  EXPECT_GT(aim.ErrorDegrees(false, 10, 0), aim.ErrorDegrees(true, 10, 0));
}

}  // namespace
