// The sight and hearing test and the run to the target, on the range. Sight-line tests pin the
// NPC off its navigation agent at an exact spot with its eye 0.5 m up, level with the player's
// aim point (the player stands on the floor, aim height 0.5 m), so that distances are exact.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "npc/factions.h"
#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"

namespace npc_test {
namespace {

constexpr float kLevelEye = 0.5f;

class PerceptionTest : public NpcRangeTest {
 protected:
  // One watcher of `faction` pinned at the origin facing +z, and the player `ahead` metres in
  // front of it.
  void StartWatcher(int faction, float ahead = 10, const json& fields = json::object()) {
    json ai = {{"factionNum", faction}, {"eyeHeight", kLevelEye}};
    for (const auto& [key, value] : fields.items()) ai[key] = value;
    StartRange({Npc("Watcher", {0, 0, 0}, ai)}, {0, 0, ahead});
    RunUntilSettled({"Watcher"});
    Pin("Watcher", {0, 0, 0});
    // Its own watch loop would have fought the player by now; sight and hearing are tested alone.
    Quiet("Watcher");
  }
  npc::AI& Watcher() { return Ai("Watcher"); }
  // The player fired `secondsAgo` seconds ago.
  void PlayerFired(float secondsAgo) { Rifle().shootStartTime = Now() - secondsAgo; }
};

// ---- Settling, and dropping a dead target ----------------------------------------------------

TEST_F(PerceptionTest, TheFirstSecondAfterSpawningChangesNothingEvenForAHunter) {
  StartRange({Npc("Hunter", {0, 0, 0}, {{"huntPlayer", true}})}, {0, 0, 8});
  RunUntilSpawned({"Hunter"});
  Pin("Hunter", {0, 0, 0});  // it would run at the player meanwhile
  npc::AI& hunter = Ai("Hunter");
  hunter.target = nullptr;
  hunter.targetDistance = -1;
  PlayerFired(0.5f);
  hunter.CanSeeTarget();
  EXPECT_FALSE(hunter.target);
  EXPECT_FALSE(hunter.targetVisible);
  EXPECT_FLOAT_EQ(hunter.targetDistance, -1);

  RunFrames(61);
  hunter.CanSeeTarget();
  EXPECT_EQ(hunter.target.get(), &Player());
  EXPECT_TRUE(hunter.targetVisible);
  EXPECT_NEAR(hunter.targetDistance, 8, 0.01f);
}

TEST_F(PerceptionTest, AKilledTargetIsDroppedOnTheNextSightTest) {
  StartRange({Npc("Attacker", {0, 0, 0}, {{"factionNum", 2}}), Npc("Victim", {0, 0, 8}, {{"factionNum", 1}})});
  RunUntilSettled({"Attacker", "Victim"});
  npc::AI& attacker = Ai("Attacker");
  attacker.target = &Object("Victim");
  attacker.TargetAIComponent = &Ai("Victim");
  attacker.heardTarget = true;
  attacker.CanSeeTarget();
  ASSERT_TRUE(attacker.targetVisible) << "the victim stands in plain view";

  Object("Victim").GetComponent<npc::CharacterDamage>()->ApplyDamage({{0, 1, 8}, 500, &Player(), false});
  attacker.CanSeeTarget();
  EXPECT_FALSE(attacker.target);
  EXPECT_FALSE(attacker.TargetAIComponent);
  EXPECT_FALSE(attacker.targetVisible);
  EXPECT_FALSE(attacker.heardTarget);
}

TEST_F(PerceptionTest, ADeactivatedTargetIsDropped) {
  StartWatcher(2);
  Watcher().target = &Player();
  Player().SetActive(false);
  Watcher().CanSeeTarget();
  EXPECT_FALSE(Watcher().target);
}

// ---- Hearing ---------------------------------------------------------------------------------

struct HearingCase {
  const char* name;
  float firedSecondsAgo;
  bool silenced;
  float droppedSecondsAgo;
  float listenRange;
  bool listened;  // close enough, no drop just before: the weapon in hand was checked
  bool heard;
};

class HearingTest : public PerceptionTest, public ::testing::WithParamInterface<HearingCase> {};

TEST_P(HearingTest, HearsUnsilencedShotsWithinRangeForTwoSeconds) {
  const HearingCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartWatcher(2, 10, {{"listenRange", c.listenRange}});
  npc::AI& watcher = Watcher();
  PlayerFired(c.firedSecondsAgo);
  Rifle().silentShots = c.silenced;
  Stance().dropTime = Now() - c.droppedSecondsAgo;
  // Behind it, so that only hearing can find the player.
  watcher.transform().SetRotation(engine::Euler(0, 180, 0));
  watcher.targetVisible = true;  // hearing leaves the sight result alone

  watcher.CanSeeTarget();
  EXPECT_EQ(watcher.WeaponBehaviorComponent.get(), c.listened ? &Rifle() : nullptr);
  EXPECT_EQ(watcher.heardPlayer, c.heard);
  if (c.heard) {
    EXPECT_EQ(watcher.target.get(), &Player());
    EXPECT_FLOAT_EQ(watcher.targetEyeHeight, kPlayerAimHeight);
    EXPECT_FLOAT_EQ(watcher.timeout, Now() + 6);
    EXPECT_TRUE(watcher.targetVisible);
  } else {
    EXPECT_FALSE(watcher.target);
    EXPECT_FLOAT_EQ(watcher.timeout, 0);
  }
}

// The player's aim point is 10 m from the eye.
INSTANTIATE_TEST_SUITE_P(
    Table, HearingTest,
    ::testing::Values(HearingCase{"a shot a second ago", 1, false, 10, 30, true, true},
                      HearingCase{"still heard at 1.9 s", 1.9f, false, 10, 30, true, true},
                      HearingCase{"gone after 2 s", 2.05f, false, 10, 30, true, false},
                      HearingCase{"a silenced gun", 0.5f, true, 10, 30, true, false},
                      HearingCase{"beyond listenRange", 0.5f, false, 10, 9.5f, false, false},
                      HearingCase{"exactly at listenRange", 0.5f, false, 10, 10, false, false},
                      HearingCase{"within 2.5 s of letting go of an object", 0.5f, false, 2.4f, 30, false, false},
                      HearingCase{"later than 2.5 s after letting go", 0.5f, false, 2.6f, 30, true, true}));

TEST_F(PerceptionTest, NoCurrentWeaponMeansNothingToHear) {
  StartWatcher(2);
  PlayerFired(0.2f);
  Object("Main Camera/Weapons").GetComponent<fps::WeaponSet>()->SelectWeapon(nullptr);
  Watcher().CanSeeTarget();
  EXPECT_FALSE(Watcher().heardPlayer);
  EXPECT_FALSE(Watcher().WeaponBehaviorComponent);
}

TEST_F(PerceptionTest, AHeardShotKeepsALeanPointTargetAndPursuesIt) {
  StartWatcher(2);
  Watcher().target = &LeanPoint();
  Stance().leanAmount = 0.8f;
  PlayerFired(0.5f);
  Watcher().CanSeeTarget();
  EXPECT_TRUE(Watcher().heardPlayer);
  EXPECT_EQ(Watcher().target.get(), &LeanPoint());
  EXPECT_FLOAT_EQ(Watcher().targetEyeHeight, 0);
  EXPECT_TRUE(Watcher().pursueTarget);
}

TEST_F(PerceptionTest, ThePlayersSideTakesThePlayerOnlyOnceHurt) {
  StartWatcher(npc::kPlayerFaction);
  npc::AI& ally = Watcher();
  PlayerFired(0.5f);
  Stance().leanAmount = 0.9f;
  ally.attackedTime = Now();  // a fresh hit would make a hostile NPC track the lean point
  ally.CanSeeTarget();
  EXPECT_FALSE(ally.heardPlayer);
  EXPECT_FALSE(ally.target);
  EXPECT_FALSE(ally.targetVisible);

  ally.playerAttacked = true;
  ally.CanSeeTarget();
  EXPECT_TRUE(ally.heardPlayer);
  EXPECT_EQ(ally.target.get(), &Player());
  ally.CanSeeTarget();  // heard: now it tracks the leaning player like any enemy
  EXPECT_EQ(ally.target.get(), &LeanPoint());
}

TEST_F(PerceptionTest, AnNpcTargetFiringBehindCoverIsHeardWithinListenRange) {
  StartRange({Npc("Attacker", {0, 0, 0}, {{"factionNum", 2}, {"listenRange", 12}}),
              Npc("Near", {0, 0, 10}, {{"factionNum", 1}}), Npc("Far", {14, 0, 6}, {{"factionNum", 1}}),
              Box("Cover", {0, 1, 4}, {30, 2, 0.5f})});
  RunUntilSettled({"Attacker", "Near", "Far"});
  npc::AI& attacker = Ai("Attacker");
  for (const auto& [name, heard] : std::vector<std::pair<std::string, bool>>{{"Near", true}, {"Far", false}}) {
    SCOPED_TRACE(name);
    attacker.target = &Object(name);
    attacker.TargetAIComponent = &Ai(name);
    attacker.heardTarget = false;
    attacker.timeout = 0;
    Ai(name).attackTime = Now() + 1.5f;  // fired half a second ago
    attacker.CanSeeTarget();
    EXPECT_FALSE(attacker.targetVisible);
    EXPECT_TRUE(attacker.sightBlocked);
    EXPECT_EQ(attacker.heardTarget, heard);
    EXPECT_FLOAT_EQ(attacker.timeout, heard ? Now() + 6 : 0);
  }
}

// ---- Lean tracking: both tests are strict ------------------------------------------------------

struct LeanCase {
  const char* name;
  bool startOnLeanPoint;
  float distance;
  float lean;
  bool endsOnLeanPoint;
};

class LeanTest : public PerceptionTest, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(LeanTest, SwitchesBetweenBodyAndLeanPointOnlyPastTheBoundaries) {
  const LeanCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartWatcher(2, c.distance, {{"heardPlayer", true}});
  npc::AI& watcher = Watcher();
  watcher.heardPlayer = true;
  watcher.target = c.startOnLeanPoint ? &LeanPoint() : &Player();
  watcher.targetEyeHeight = c.startOnLeanPoint ? 0 : kPlayerAimHeight;
  Stance().leanAmount = -c.lean;  // leaning left counts the same
  watcher.CanSeeTarget();
  EXPECT_EQ(watcher.target.get(), c.endsOnLeanPoint ? &LeanPoint() : &Player());
  EXPECT_FLOAT_EQ(watcher.targetEyeHeight, c.endsOnLeanPoint ? 0 : kPlayerAimHeight);
}

INSTANTIATE_TEST_SUITE_P(Table, LeanTest,
                         ::testing::Values(LeanCase{"leaning beyond 2 m", false, 2.5f, 0.5f, true},
                                           LeanCase{"exactly 2 m away", false, 2, 0.5f, false},
                                           LeanCase{"a lean of exactly 0.1", false, 2.5f, 0.1f, false},
                                           LeanCase{"stays on the lean point at exactly 2 m", true, 2, 0.5f, true},
                                           LeanCase{"stays at a lean of exactly 0.1", true, 2.5f, 0.1f, true},
                                           LeanCase{"back to the body within 2 m", true, 1.5f, 0.5f, false},
                                           LeanCase{"back to the body upright", true, 2.5f, 0.05f, false}));

TEST_F(PerceptionTest, AnUnalertedNpcDoesNotTrackTheLeanPoint) {
  StartWatcher(2, 5);
  Watcher().target = &Player();
  Stance().leanAmount = 1;
  Watcher().CanSeeTarget();
  EXPECT_EQ(Watcher().target.get(), &Player()) << "neither hit within 6 s nor heard the player";
  Watcher().attackedTime = Now() - 5.9f;
  Watcher().CanSeeTarget();
  EXPECT_EQ(Watcher().target.get(), &LeanPoint());
  EXPECT_TRUE(Watcher().pursueTarget) << "seen at the lean point";
}

// ---- Reach and facing ------------------------------------------------------------------------

TEST_F(PerceptionTest, ATargetExactlyAtReachIsTestedAndAHairBeyondIsOutOfReach) {
  StartWatcher(2, 10);
  npc::AI& watcher = Watcher();
  watcher.target = &Player();
  watcher.targetEyeHeight = kPlayerAimHeight;

  watcher.attackRangeAmt = 10;
  watcher.CanSeeTarget();
  EXPECT_FLOAT_EQ(watcher.targetDistance, 10);
  EXPECT_VEC_NEAR(watcher.targetPos, Vec3(0, 0.5f, 10), 0);
  EXPECT_VEC_NEAR(watcher.targetDirection, Vec3(0, 0, 1), 0);
  EXPECT_TRUE(watcher.targetVisible);
  EXPECT_FALSE(watcher.sightBlocked);

  watcher.attackRangeAmt = std::nextafter(10.0f, 0.0f);
  watcher.CanSeeTarget();
  EXPECT_FALSE(watcher.targetVisible);
  EXPECT_TRUE(watcher.sightBlocked);
}

struct FacingCase {
  const char* name;
  float playerBearing;  // degrees off the NPC's facing
  const char* alert;    // what makes the NPC look round; "" for nothing
  bool seen;
};

class FacingTest : public PerceptionTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(FacingTest, APlayerBehindIsUnseenUnlessTheNpcIsAlert) {
  const FacingCase& c = GetParam();
  SCOPED_TRACE(c.name);
  const float radians = glm::radians(c.playerBearing);
  const Vec3 player{8 * std::sin(radians), 0, 8 * std::cos(radians)};
  StartWatcher(2);
  PlacePlayer(player);
  npc::AI& watcher = Watcher();
  watcher.target = &Player();
  watcher.targetEyeHeight = kPlayerAimHeight;
  const std::string alert = c.alert;
  if (alert == "sprinting") Player().GetComponent<fps::PlayerWalker>()->RequestSprint();
  if (alert == "heard") watcher.heardPlayer = true;
  if (alert == "hit") watcher.attackedTime = Now() - 5.5f;
  if (alert == "timeout") watcher.timeout = Now() + 0.5f;
  if (alert == "hunter") watcher.huntPlayer = true;

  watcher.CanSeeTarget();
  EXPECT_EQ(watcher.targetVisible, c.seen);
  EXPECT_EQ(watcher.playerIsBehind, !c.seen);
  EXPECT_EQ(watcher.sightBlocked, !c.seen);
}

// cos(116.7 degrees) is -0.449; cos(117) is -0.454.
INSTANTIATE_TEST_SUITE_P(Table, FacingTest,
                         ::testing::Values(FacingCase{"in front", 0, "", true},
                                           FacingCase{"to the side", 100, "", true},
                                           FacingCase{"just inside 116.7", 116.5f, "", true},
                                           FacingCase{"just past 116.7", 117, "", false},
                                           FacingCase{"right behind", 180, "", false},
                                           FacingCase{"behind but sprinting", 150, "sprinting", true},
                                           FacingCase{"behind but heard", 150, "heard", true},
                                           FacingCase{"behind but hit 5.5 s ago", 150, "hit", true},
                                           FacingCase{"behind with a running timeout", 150, "timeout", true},
                                           FacingCase{"behind a hunter", 150, "hunter", true}));

// ---- The sight ray's hits --------------------------------------------------------------------

TEST_F(PerceptionTest, HitsOnTheNpcsOwnCollidersDoNotBlockTheView) {
  json shooter = Npc("Shooter", {0, 0, 0}, {{"factionNum", 2}, {"eyeHeight", kLevelEye}});
  // A gun held out in front of the eye, on the NPC's own layer.
  shooter["children"] = {{{"name", "Gun"},
                          {"layer", fps::layers::kNpcBody},
                          {"position", {0, 0.5, 0.7}},
                          {"components", {{{"type", "BoxCollider"}, {"size", {0.1, 0.1, 0.3}}}}}}};
  json bare = {{"name", "Bare"}, {"position", {0, 0, 9}},
               {"components", {{{"type", "NavAgent"}, {"radius", 0.4}}, {{"type", "AI"}, {"factionNum", 1}}}}};
  StartRange({shooter, bare}, {6, 0, 6});
  RunUntilSettled({"Shooter", "Bare"});
  Pin("Shooter", {0, 0, 0});
  npc::AI& npc = Ai("Shooter");

  // The target NPC has no collider: the ray meets only the NPC's own gun.
  npc.target = &Object("Bare");
  npc.TargetAIComponent = &Ai("Bare");
  npc.targetEyeHeight = 0.5f;
  npc.CanSeeTarget();
  ASSERT_EQ(npc.hits.size(), 1u);
  EXPECT_EQ(npc.hits[0].object.get(), &Object("Shooter/Gun"));
  EXPECT_TRUE(npc.targetVisible);
  EXPECT_FALSE(npc.sightBlocked);

  // The gun, then the player's body, in the order of the query.
  npc.target = &Player();
  npc.TargetAIComponent = nullptr;
  npc.targetEyeHeight = kPlayerAimHeight;
  npc.transform().SetRotation(engine::Euler(0, 45, 0));
  npc.CanSeeTarget();
  ASSERT_EQ(npc.hits.size(), 2u);
  EXPECT_LT(npc.hits[0].distance, npc.hits[1].distance);
  EXPECT_EQ(npc.hits[1].object.get(), &Player());
  EXPECT_TRUE(npc.targetVisible);
  EXPECT_EQ(npc.attackHit.object.get(), &Player());
}

TEST_F(PerceptionTest, TheHitsAreWalkedInTheOrderReturnedSoTheFirstOneDecides) {
  StartWatcher(2, 10);
  npc::AI& watcher = Watcher();
  // The player's capsule front is at z = 9.6. A thin wall just inside it comes after the body
  // along the ray; one before it comes first.
  struct WallCase {
    float z;
    bool seen;
  };
  engine::SceneObject* wall = runtime().CreateObject("Wall");
  auto* box = wall->AddComponent<engine::BoxCollider>();
  box->size = {4, 3, 0.1f};
  box->Rebuild();
  for (const WallCase c : {WallCase{9.8f, true}, WallCase{9.3f, false}}) {
    SCOPED_TRACE(c.z);
    wall->transform().SetPosition({0, 1, c.z});
    watcher.target = &Player();
    watcher.targetEyeHeight = kPlayerAimHeight;
    watcher.CanSeeTarget();
    ASSERT_EQ(watcher.hits.size(), 2u);
    EXPECT_EQ(watcher.hits[0].object.get(), c.seen ? &Player() : wall);
    EXPECT_EQ(watcher.targetVisible, c.seen);
    EXPECT_EQ(watcher.sightBlocked, !c.seen);
  }
}

TEST_F(PerceptionTest, AnEmptyRayIsAClearView) {
  StartWatcher(2, 10);
  npc::AI& watcher = Watcher();
  watcher.target = &LeanPoint();  // no collider in the way up to the lean point's centre...
  watcher.targetEyeHeight = 0;
  Player().GetComponent<fps::WalkerStance>()->leanCollider->SetEnabled(false);  // ...nor on it
  Stance().leanAmount = 1;
  watcher.heardPlayer = true;
  watcher.CanSeeTarget();
  EXPECT_TRUE(watcher.hits.empty());
  EXPECT_TRUE(watcher.targetVisible);
  EXPECT_TRUE(watcher.pursueTarget);
}

// ---- Running to the target -------------------------------------------------------------------

TEST_F(PerceptionTest, SearchTargetRunsToTheTargetExceptInItsThreeEarlyExits) {
  StartRange({Npc("Chaser", {0, 0, 0}, {{"factionNum", 2}}), Npc("Prey", {6, 0, 9}, {{"factionNum", 1}})});
  RunUntilSettled({"Chaser", "Prey"});
  npc::AI& chaser = Ai("Chaser");
  engine::NavAgent& feet = Agent("Chaser");
  feet.ResetPath();  // the spawn's walk home is done
  const auto aimAtPrey = [&] {
    chaser.target = &Object("Prey");
    chaser.TargetAIComponent = &Ai("Prey");
    chaser.damaged = true;
    chaser.timeout = Now() + 4;
    chaser.speedAmt = 0;
  };
  const Vec3 away{-20, 0, -20};

  // 1. A shot runs: nothing at all.
  aimAtPrey();
  chaser.attackFinished = false;
  chaser.SearchTarget(away);
  EXPECT_FALSE(feet.hasPath());
  EXPECT_TRUE(chaser.damaged);
  EXPECT_FLOAT_EQ(chaser.speedAmt, 0);
  chaser.attackFinished = true;

  // 2. The target NPC died: the fight's memory ends, no run.
  aimAtPrey();
  Ai("Prey").SetEnabled(false);
  chaser.SearchTarget(away);
  EXPECT_FALSE(chaser.damaged);
  EXPECT_FLOAT_EQ(chaser.timeout, 0);
  EXPECT_FALSE(feet.hasPath());
  Ai("Prey").SetEnabled(true);

  // 3. A hunter leaves the chase to its attack loop.
  aimAtPrey();
  chaser.huntPlayer = true;
  chaser.SearchTarget(away);
  EXPECT_FALSE(feet.hasPath());
  EXPECT_TRUE(chaser.damaged);
  chaser.huntPlayer = false;

  // Otherwise: run to where the target is now; the argument plays no part.
  chaser.SearchTarget(away);
  EXPECT_FLOAT_EQ(chaser.speedAmt, chaser.runSpeed);
  EXPECT_TRUE(feet.hasPath());
  EXPECT_VEC_NEAR(feet.destination(), Object("Prey").transform().position(), 0.3f);
  EXPECT_EQ(AnimState("Chaser"), npc::kAnimRun);
}

}  // namespace
}  // namespace npc_test
