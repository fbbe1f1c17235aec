// A fight the player can win: the soldier aims before its first shot, its shots miss more the
// farther, faster, lower or better hidden the player is, the difficulty moves its aim time,
// accuracy and damage, and every hit on the player is logged with how it came about.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/engine/ui/user_settings.h"
#include "platform/fps/walker_stance.h"
#include "platform/soldiers/soldier_shot.h"
#include "tests/soldiers/soldier_range.h"

namespace soldiers_test {
namespace {

class FairFightTest : public SoldierRangeTest {
 protected:
  void UseDifficulty(engine::Difficulty difficulty) {
    engine::UserSettings settings = engine::Settings(runtime()).settings();
    settings.difficulty = difficulty;
    engine::Settings(runtime()).UseForThisRun(settings);
  }
  fps::WalkerStance& Stance() { return Get<fps::WalkerStance>("Player"); }
};

// ---- Aim time and the difficulty --------------------------------------------------------------

struct DifficultyCase {
  const char* name;
  engine::Difficulty difficulty;
  float aimSeconds;  // for a reaction delay of 0.5 s
  float hitPoints;   // one hit of 10 leaves
};

class DifficultyTest : public FairFightTest, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(DifficultyTest, TheFirstShotComesAfterTheAimTimeAndHurtsByTheDifficulty) {
  const DifficultyCase& c = GetParam();
  UseDifficulty(c.difficulty);
  StartYard({Soldier("Guard", {0, 0, 0}, 0,
                     {{"reactionDelay", 0.5}, {"fireInterval", 5}, {"damagePerShot", 10}, {"spreadDegrees", 0}})},
            {0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").seesPlayer; }, 10));
  const float seen = Now();
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired == 1; }, 120));
  EXPECT_NEAR(Now() - seen, c.aimSeconds, 0.05f) << "no shot before it has aimed";
  EXPECT_FLOAT_EQ(Character().hitPoints, c.hitPoints);
}

INSTANTIATE_TEST_SUITE_P(Table, DifficultyTest,
                         ::testing::Values(DifficultyCase{"easy", engine::Difficulty::kEasy, 0.75f, 94},
                                           DifficultyCase{"normal", engine::Difficulty::kNormal, 0.5f, 90},
                                           DifficultyCase{"hard", engine::Difficulty::kHard, 0.35f, 86}),
                         [](const auto& param) { return std::string(param.param.name); });

// Under fire a soldier loses its aim: a hit doubles its spread for an aim time and starts its
// steady aim over.
TEST_F(FairFightTest, AHitShakesTheSoldiersAimForAnAimTime) {
  StartYard({Soldier("Guard", {0, 0, 0}, 0,
                     {{"reactionDelay", 0.5}, {"spreadDegrees", 2}, {"steadyAimSeconds", 2}, {"fireRange", 0}})},
            {0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").seesPlayer; }, 10));
  RunSeconds(2.5f);
  const float steady = Ai("Guard").ShotSpreadDegrees();
  ASSERT_NEAR(steady, 1, 0.05f) << "two seconds of steady aim halve it";

  fps::DealDamage(*runtime().Find("Guard"),
                  fps::Damage{{0, 1.5f, 0}, 1, engine::Ref<engine::SceneObject>(runtime().Find("Player")), false});
  RunFrames(1);
  EXPECT_NEAR(Ai("Guard").ShotSpreadDegrees(), 4, 0.1f) << "shaken, and its steady aim lost: twice the base";
  RunSeconds(0.6f);
  const float settled = Ai("Guard").ShotSpreadDegrees();
  EXPECT_LT(settled, 2) << "past the aim time the shake is gone";
  EXPECT_GT(settled, steady) << "its steady aim builds again from the hit";
}

TEST(ShotSpreadTest, AShakenShooterStraysTwiceAsWide) {
  soldiers::AimSkill skill;
  skill.spreadDegrees = 2;
  soldiers::AimConditions calm;
  calm.distance = 10;
  soldiers::AimConditions shaken = calm;
  shaken.shaken = true;
  EXPECT_FLOAT_EQ(soldiers::ShotSpread(skill, shaken), 2 * soldiers::ShotSpread(skill, calm));
}

TEST_F(FairFightTest, TheSpreadWidensOnEasyAndNarrowsOnHard) {
  float spread[3];
  for (engine::Difficulty d : {engine::Difficulty::kEasy, engine::Difficulty::kNormal, engine::Difficulty::kHard}) {
    Restart();
    UseDifficulty(d);
    StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"spreadDegrees", 3}, {"steadyAimSeconds", 0}, {"fireRange", 0}})},
              {0, 0, 10});
    RunFrames(2);
    spread[static_cast<int>(d)] = Ai("Guard").ShotSpreadDegrees();
  }
  EXPECT_GT(spread[0], spread[1]);
  EXPECT_GT(spread[1], spread[2]);
  EXPECT_FLOAT_EQ(spread[1], 3) << "normal is the authored spread";
}

// ---- Hit chance ---------------------------------------------------------------------------------

struct ChanceCase {
  const char* name;
  float distance;  // m from the soldier's feet to the player's
  bool moving;     // strafes side to side at up to 3 m/s
  bool crouched;
  bool prone;
};

class HitChanceTest : public FairFightTest {
 protected:
  // The share of `shots` seeded shots that hit the player in this case.
  float HitRate(const ChanceCase& c, int shots = 300) {
    Restart();
    const Vec3 at{0, 0, -20 + c.distance};
    StartYard({Soldier("Guard", {0, 0, -20}, 0,
                       {{"reactionDelay", 0}, {"fireInterval", 0.05}, {"damagePerShot", 0}, {"spreadDegrees", 2.5},
                        {"steadyAimSeconds", 0}, {"sightRange", 60}, {"fireRange", 60}})},
              at);
    Stance().crouched = c.crouched;
    Stance().prone = c.prone;
    float t = 0;
    for (int frame = 0; frame < shots * 4 && Ai("Guard").shotsFired < shots; ++frame) {
      t += kFrameTime;
      if (c.moving) Player().transform().SetPosition(at + Vec3{1.5f * std::sin(2.0f * t), 0, 0});
      RunFrames(1);
    }
    const soldiers::SoldierAI& guard = Ai("Guard");
    EXPECT_EQ(guard.shotsFired, shots) << c.name << ": it did not keep firing";
    return guard.shotsFired ? static_cast<float>(guard.shotsHit) / static_cast<float>(guard.shotsFired) : 0;
  }
};

TEST_F(HitChanceTest, TheChanceToHitFallsWithDistanceMovementAndALowerStance) {
  const ChanceCase near{"still at 10 m", 10, false, false, false};
  const ChanceCase mid{"still at 25 m", 25, false, false, false};
  const ChanceCase far{"still at 45 m, past the effective range", 45, false, false, false};
  const ChanceCase moving{"moving at 10 m", 10, true, false, false};
  const ChanceCase crouched{"crouched at 10 m", 10, false, true, false};
  const ChanceCase prone{"prone at 10 m", 10, false, false, true};
  const float rNear = HitRate(near), rMid = HitRate(mid), rFar = HitRate(far);
  const float rMoving = HitRate(moving), rCrouched = HitRate(crouched), rProne = HitRate(prone);
  char rates[160];
  std::snprintf(rates, sizeof rates, "hit rates: near %.2f mid %.2f far %.2f moving %.2f crouched %.2f prone %.2f",
                rNear, rMid, rFar, rMoving, rCrouched, rProne);
  SCOPED_TRACE(rates);
  EXPECT_GT(rNear, 0.6f) << "a still man at 10 m is an easy shot";
  EXPECT_LT(rMid, rNear - 0.1f);
  EXPECT_LT(rFar, rMid);
  EXPECT_LT(rFar, 0.15f) << "nobody hits reliably beyond the effective range";
  EXPECT_LT(rMoving, rNear - 0.1f);
  EXPECT_LT(rCrouched, rNear - 0.05f);
  EXPECT_LT(rProne, rCrouched);
}

TEST_F(FairFightTest, SteadyAimAtAStillPlayerNarrowsTheSpreadAndMovingStartsItOver) {
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"spreadDegrees", 3}, {"steadyAimSeconds", 2}, {"fireRange", 0}})},
            {0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").seesPlayer; }, 10));
  RunFrames(1);
  const float first = Ai("Guard").ShotSpreadDegrees();
  RunSeconds(2.5f);
  const float steady = Ai("Guard").ShotSpreadDegrees();
  EXPECT_NEAR(first, 3, 0.1f);
  EXPECT_NEAR(steady, 1.5f, 0.05f) << "two seconds of steady aim halve it";
  for (int i = 0; i < 30; ++i) {
    Player().transform().SetPosition({0.05f * static_cast<float>(i), 0, 10});
    RunFrames(1);
  }
  EXPECT_GT(Ai("Guard").ShotSpreadDegrees(), first) << "a moving player: wider than even the first shot";
}

TEST(ShotSpreadTest, HiddenChestAndRangeWidenTheSpreadAndItIsNeverNegative) {
  soldiers::AimSkill skill;
  skill.spreadDegrees = 2;
  skill.effectiveRange = 30;
  skill.rangeSpreadPerMetre = 0.5f;
  soldiers::AimConditions seen;
  seen.distance = 20;
  soldiers::AimConditions headOnly = seen;
  headOnly.chestHidden = true;
  soldiers::AimConditions past = seen;
  past.distance = 40;
  EXPECT_FLOAT_EQ(soldiers::ShotSpread(skill, seen), 2);
  EXPECT_FLOAT_EQ(soldiers::ShotSpread(skill, headOnly), 4);
  EXPECT_FLOAT_EQ(soldiers::ShotSpread(skill, past), 7);
  skill.spreadDegrees = -3;
  EXPECT_FLOAT_EQ(soldiers::ShotSpread(skill, seen), 0);
}

TEST_F(FairFightTest, APlayerCrouchedBehindLowCoverIsSeenByTheHeadAndAimedAtThere) {
  // A 1.2 m wall hides the chest (the aim point of 1 m) but not the head.
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"spreadDegrees", 0}, {"fireRange", 0}}),
             Wall("Low", {0, 0.6f, 8}, {3, 1.2f, 0.4f})},
            {0, 0, 10});
  RunFrames(2);
  EXPECT_TRUE(Ai("Guard").seesPlayer);
  EXPECT_TRUE(Ai("Guard").chestHidden);
  EXPECT_GT(Ai("Guard").PlayerHeadPoint().y, 1.5f);
}

// ---- The hit log --------------------------------------------------------------------------------

TEST_F(FairFightTest, EveryHitOnThePlayerIsLoggedWithWhoFromHowFarAndTheStance) {
  StartYard({Soldier("Guard", {0, 0, 0}, 0,
                     {{"reactionDelay", 0.2}, {"fireInterval", 0.5}, {"damagePerShot", 5}, {"spreadDegrees", 0}})},
            {0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsHit == 1; }, 120));
  Stance().crouched = true;
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsHit == 2; }, 120));

  const std::vector<fps::PlayerHitRecord>& hits = Character().hitLog;
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].attacker, "Guard");
  EXPECT_EQ(hits[0].kind, "soldier");
  EXPECT_EQ(hits[0].weapon, "shot");
  EXPECT_NEAR(hits[0].distance, 10, 0.1f);
  EXPECT_FALSE(hits[0].moving);
  EXPECT_EQ(hits[0].stance, fps::PlayerStance::kStanding);
  EXPECT_EQ(hits[1].stance, fps::PlayerStance::kCrouched);
  EXPECT_FLOAT_EQ(hits[1].amount, 5);
  EXPECT_TRUE(logs().Contains("player hit: by Guard (soldier, shot) from 10.0 m, still, standing, 5 hp"));
  EXPECT_TRUE(logs().Contains("player hit: by Guard (soldier, shot) from 10.0 m, still, crouched, 5 hp"));
  EXPECT_EQ(fps::SummarizePlayerHits(hits),
            "hits=2 hits_soldier=2 hits_npc=0 hits_other=0 hit_mean_m=10.0 hits_moving=0 hits_crouched=1 "
            "hits_prone=0 hit_damage=10");
}

}  // namespace
}  // namespace soldiers_test
