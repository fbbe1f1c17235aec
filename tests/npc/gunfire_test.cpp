// The player's gun fire as the NPCs meet it: a held trigger keeps being heard while the gun
// fires (each shot, not only the press), never with a silenced gun; and bullets reach an NPC's
// character damage, so that a hurt NPC turns on the player.

#include <gtest/gtest.h>

#include "npc/character_damage.h"
#include "platform/fps/gun_fire.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

class GunFireTest : public NpcRangeTest {
 protected:
  // The range's weapons get the player's gun fire; the rifle fires without a ready time.
  fps::GunFire& Arm() {
    auto* fire = Object("Main Camera/Weapons").AddComponent<fps::GunFire>();
    Rifle().readyTime = 0;
    Rifle().magazineSize = 1000;
    Rifle().hipSpread = 0;
    Rifle().recoilUp = 0;
    Rifle().recoilSide = 0;
    return *fire;
  }
};

struct HeardCase {
  const char* name;
  bool silenced;
};

class ShotHearingTest : public GunFireTest, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(ShotHearingTest, AGunFiringForLongerThanTheHearingWindowIsHeardUnlessSilenced) {
  const HeardCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartRange({Npc("Watcher", {0, 0, 0}, {{"factionNum", 2}, {"eyeHeight", 0.5}})}, {0, 0, 10});
  RunUntilSettled({"Watcher"});
  Pin("Watcher", {0, 0, 0});
  Quiet("Watcher");
  npc::AI& watcher = Ai("Watcher");
  // It faces away from the player, and the camera looks away from both: only hearing finds the
  // player, and no bullet hits anyone.
  watcher.transform().SetRotation(engine::Euler(0, 180, 0));
  Object("Main Camera").transform().SetRotation(engine::Euler(0, 180, 0));
  Arm();
  Rifle().silentShots = c.silenced;

  // The press is long past (NPCs hear a shot for 2 s); the held trigger is still firing.
  Rifle().StartFiring();
  RunFrames(200);
  ASSERT_GT(Rifle().shotsFired, 20);
  watcher.heardPlayer = false;
  watcher.CanSeeTarget();
  EXPECT_EQ(watcher.heardPlayer, !c.silenced);
  if (!c.silenced) {
    EXPECT_EQ(watcher.target.get(), &Player());
  }
  Rifle().StopFiring();
}

INSTANTIATE_TEST_SUITE_P(Guns, ShotHearingTest,
                         ::testing::Values(HeardCase{"loud", false}, HeardCase{"silenced", true}));

TEST_F(GunFireTest, BulletsHurtAnNpcUntilItTurnsOnThePlayer) {
  StartRange({Npc("Victim", {0, 0, 0}, {{"factionNum", 2}})}, {0, 0, -20});
  RunUntilSettled({"Victim"});
  Pin("Victim", {0, 0, 0});
  Quiet("Victim");
  // The camera (1.6 m up, 30 m behind it) looks straight at the NPC's chest.
  fps::GunFire& fire = Arm();
  fire.headShotHeight = 5;  // no head shots here
  Rifle().damage = 20;
  Rifle().automatic = false;
  Rifle().fireRate = 4;
  auto& damage = *Object("Victim").GetComponent<npc::CharacterDamage>();
  npc::AI& victim = Ai("Victim");
  const float hitPoints[] = {80, 60, 40};
  for (const float left : hitPoints) {
    Rifle().StartFiring();
    RunFrames(1);
    Rifle().StopFiring();
    RunFrames(20);
    EXPECT_FLOAT_EQ(damage.hitPoints, left);
  }
  EXPECT_EQ(damage.lastHit().attacker.get(), &Player());
  EXPECT_TRUE(victim.playerAttacked) << "the third hit found it below 65 % and turned it";
  EXPECT_EQ(victim.target.get(), &Player());
  EXPECT_EQ(fire.hits, 3);
}

}  // namespace
}  // namespace npc_test
