// The soldier's fight on the yard: patrol and facing, the chase to fire range, the reaction delay
// and the shots that hurt the player, and the turn to whoever hit it.

#include <gtest/gtest.h>

#include "platform/fps/damage_receiver.h"
#include "tests/soldiers/soldier_range.h"
#include "tests/support/combat_log.h"

namespace soldiers_test {
namespace {

// Each test builds a yard with StartYard, steps frames until the controller reaches some state,
// then checks its counters, its facing and the player's hit points. The scene must be started
// first, because the lookups by name search the running scene. Soldiers are tuned through JSON
// fields laid over the controller's defaults, and setting spreadDegrees to 0 takes chance out of
// the tests that count hits or time shots.
class CombatTest : public SoldierRangeTest {};

TEST_F(CombatTest, APatrolWalksItsWaypointsInALoopFacingTheWayItGoes) {
  // The route comes nearest the player at the soldier's start, about 39.6 m away (28 m on each
  // axis), so the default 35 m sight never interrupts the patrol.
  StartYard({Marker("A", {6, 0, 0}), Marker("B", {6, 0, 10}),
             Soldier("Patrol", {0, 0, 0}, 0, {{"waypoints", {"A", "B"}}, {"waypointPause", 0.5}})},
            {-28, 0, -28});  // out of sight range all along the route
  std::vector<std::string> visited;
  float worstFacing = 0;
  for (int frame = 0; frame < 30 * 60 && visited.size() < 3; ++frame) {
    RunFrames(1);
    const engine::Vec3 at = Object("Patrol").transform().position();
    const engine::Vec3 velocity = Agent("Patrol").velocity();
    // Only frames above 1.2 m/s are judged, which leaves out the pauses and the slow turns at a
    // waypoint. Adding the velocity to the position gives a point straight ahead on the path, so
    // the error is the angle between facing and travel.
    if (std::hypot(velocity.x, velocity.z) > 1.2f) {
      worstFacing = std::max(worstFacing, FacingError("Patrol", at + velocity));
    }
    for (const char* name : {"A", "B"}) {
      const bool near = engine::Distance(at, Object(name).transform().position()) < 0.6f;
      // A name is added only when it differs from the last one, so the many frames spent pausing
      // near a marker count as one visit. The third entry shows the route wrapping back to A.
      if (near && (visited.empty() || visited.back() != name)) visited.push_back(name);
    }
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_LT(worstFacing, 25) << "walking at speed, it faces its way";
  EXPECT_FALSE(Ai("Patrol").alerted);
}

TEST_F(CombatTest, ASoldierThatSeesThePlayerFarOffRunsUpToFireRangeAndFires) {
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"fireRange", 15}})}, {0, 0, 28});
  RunFrames(2);
  ASSERT_TRUE(Ai("Guard").seesPlayer);
  ASSERT_FALSE(Ai("Guard").engaging) << "28 m is beyond its fire range";

  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").engaging; }, 10 * 60)) << "it never closed in";
  const float distance = Ai("Guard").DistanceToPlayer();
  EXPECT_LE(distance, 15.01f);
  EXPECT_GT(distance, 10) << "it stops as soon as it is in range, not at the player's feet";
  // With the player at z = 28, stopping 15 m short puts the guard near z = 13, so 11 leaves some
  // room.
  EXPECT_GT(Object("Guard").transform().position().z, 11);
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired > 0; }, 3 * 60));
  EXPECT_LT(FacingError("Guard", Player().transform().position()), 3) << "it fires facing the player";
}

TEST_F(CombatTest, TheFirstShotComesAfterTheReactionDelayAndEachHitHurts) {
  // Without spread the shots land, so hit points show the shot count: 100, then 90, then 80.
  StartYard({Soldier("Guard", {0, 0, 0}, 0,
                     {{"reactionDelay", 0.5}, {"fireInterval", 1.0}, {"damagePerShot", 10}, {"spreadDegrees", 0}})},
            {0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").seesPlayer; }, 10));
  const float seen = Now();
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired == 1; }, 120));
  // The tolerance of 0.05 s is three frames.
  EXPECT_NEAR(Now() - seen, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(Character().hitPoints, 90);
  EXPECT_EQ(Character().lastHit().attacker.get(), &Object("Guard"));

  // This runs 61 frames, one more than the 1.0 s fire interval, so exactly one further shot fits.
  RunSeconds(1.02f);
  EXPECT_EQ(Ai("Guard").shotsFired, 2);
  EXPECT_FLOAT_EQ(Character().hitPoints, 80);
}

TEST_F(CombatTest, EachSoldierShotIsAnnouncedWithItsImpactAndThePlayerHit) {
  using Kind = fps::CombatEventKind;
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"reactionDelay", 0.2}, {"damagePerShot", 10}, {"spreadDegrees", 0}})},
            {0, 0, 10});
  testsupport::CombatLog log;
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired == 1; }, 120));
  ASSERT_EQ(log.Count(Kind::kShot), 1);
  const fps::CombatEvent shot = log.Of(Kind::kShot)[0];
  EXPECT_EQ(shot.shooter, fps::Shooter::kSoldier);
  EXPECT_EQ(shot.source, &Object("Guard"));
  EXPECT_NEAR(engine::Distance(shot.position, Ai("Guard").EyePoint()), 0, 1e-3f);
  ASSERT_EQ(log.Count(Kind::kImpact), 1);
  EXPECT_TRUE(log.Of(Kind::kImpact)[0].flesh);
  ASSERT_EQ(log.Count(Kind::kPlayerHit), 1);
  EXPECT_EQ(log.Of(Kind::kPlayerHit)[0].source, &Object("Guard"));
  EXPECT_EQ(log.Count(Kind::kNearMiss), 0);
}

TEST_F(CombatTest, LosingSightAndSeeingAgainTakesTheReactionDelayAgain) {
  // The wall covers x 3 to 5 and z 9 to 11. It is clear of the line to the player's first place
  // but crosses the line from the guard to (4, 0, 12).
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"reactionDelay", 0.5}, {"fireInterval", 0.5}, {"spreadDegrees", 0}}),
             Wall("Cover", {4, 1.5f, 10}, {2, 3, 2})},
            {0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired == 1; }, 120));
  // The player steps behind cover and out again.
  Player().transform().SetPosition({4, 0, 12});
  // The time in cover also outlasts the 0.5 s fire interval, so afterwards only a restarted
  // reaction delay can hold back the next shot.
  RunSeconds(0.6f);
  ASSERT_FALSE(Ai("Guard").seesPlayer);
  const int fired = Ai("Guard").shotsFired;
  Player().transform().SetPosition({0, 0, 10});
  RunSeconds(0.4f);
  EXPECT_EQ(Ai("Guard").shotsFired, fired) << "no shot before it has aimed again";
  RunSeconds(0.7f);
  EXPECT_GT(Ai("Guard").shotsFired, fired);
}

TEST_F(CombatTest, SpreadMakesSomeShotsMissAtRange) {
  // Spread 3.5 degrees at 22 m strays up to 1.3 m: a fight, not a firing squad.
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"reactionDelay", 0.1}, {"fireInterval", 0.1}})}, {0, 0, 22});
  // Sixty shots at 6 each could take 360 hit points. The player needs far more than the usual 100,
  // since a dead player is no longer shot at and the count would stall.
  Character().hitPoints = 100000;
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired >= 60; }, 20 * 60));
  const int hit = Ai("Guard").shotsHit;
  EXPECT_GT(hit, 10);
  EXPECT_LT(hit, 55);
  EXPECT_FLOAT_EQ(Character().hitPoints, 100000 - 6.0f * hit) << "every hit took the default damage";
}

TEST_F(CombatTest, AHitFromBehindAlertsTheSoldierAndTurnsItToTheAttacker) {
  // The player is about 166 degrees off the guard's facing, well outside the 60 degrees its
  // default cone reaches to each side.
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"reactionDelay", 0.3}, {"spreadDegrees", 0}})}, {3, 0, -12});
  RunFrames(2);
  ASSERT_FALSE(Ai("Guard").alerted);

  fps::DealDamage(Object("Guard"), fps::Damage{{0, 1.2f, 0}, 30, &Player(), false});
  // No frame has run since the damage, so the alert must be raised within the DealDamage call
  // itself.
  EXPECT_TRUE(Ai("Guard").alerted);
  EXPECT_FLOAT_EQ(Get<soldiers::SoldierHealth>("Guard").health, 70);
  RunSeconds(0.6f);
  EXPECT_LT(FacingError("Guard", Player().transform().position()), 5);
  EXPECT_TRUE(Ai("Guard").seesPlayer);
  ASSERT_TRUE(RunUntil([&] { return Character().hitPoints < 100; }, 60)) << "and fires back";
}

TEST_F(CombatTest, GunfireAlertsComradesWithinTheirComradeRangeOnly) {
  // The 60 s reaction delay keeps Near and Far from shooting, so the only gunfire is Guard's. Near
  // faces away from the player and cannot have been alerted by its own sight.
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"reactionDelay", 0.3}}),
             Soldier("Near", {8, 0, -4}, 180, {{"reactionDelay", 60}}),  // facing away
             Soldier("Far", {-20, 0, -25}, 180, {{"reactionDelay", 60}, {"comradeRange", 20}})},
            {0, 0, 12});
  RunFrames(2);
  ASSERT_FALSE(Ai("Near").alerted);
  ASSERT_TRUE(RunUntil([&] { return Ai("Guard").shotsFired == 1; }, 60));
  EXPECT_TRUE(Ai("Near").alerted);
  // Near is given the player's position along with the alert, without having seen the player.
  EXPECT_NEAR(engine::Distance(Ai("Near").lastKnownPlayerPosition, Player().transform().position()), 0, 0.01f);
  EXPECT_FALSE(Ai("Far").alerted) << "26 m off, beyond its 20 m comrade range";
}

TEST_F(CombatTest, ADeadPlayerIsNoLongerShotAt) {
  StartYard({Soldier("Guard", {0, 0, 0}, 0, {{"reactionDelay", 0.2}, {"fireInterval", 0.2}, {"spreadDegrees", 0},
                                             {"damagePerShot", 25}})},
            {0, 0, 8});
  ASSERT_TRUE(RunUntil([&] { return Character().dead(); }, 5 * 60));
  const int fired = Ai("Guard").shotsFired;
  // Four shots of 25 use up the 100 hit points exactly.
  EXPECT_EQ(fired, 4);
  // At a 0.2 s interval two seconds would allow about ten more shots, so an unchanged count means
  // the guard has stopped.
  RunSeconds(2);
  EXPECT_EQ(Ai("Guard").shotsFired, fired);
  EXPECT_FALSE(Ai("Guard").alerted);
}

}  // namespace
}  // namespace soldiers_test
