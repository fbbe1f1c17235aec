// The framework's NPC side of damage: the character damage component (hit stamps, retaliation,
// death), body parts that name their agent, and the NPC attack component's shot.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "npc/body_part_damage.h"
#include "npc/npc_attack.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/soldiers/soldier_health.h"
#include "tests/npc/npc_range.h"
#include "tests/support/combat_log.h"

namespace npc_test {
namespace {

using DamageTest = NpcRangeTest;

// ---- Retaliation -----------------------------------------------------------------------------

struct RetaliationCase {
  const char* name;
  // The 65 % limit is compared with the points held before the hit is taken off: the row starting
  // at 65 ends at 60 and still does not turn.
  float hitPointsBefore;  // of 100
  const char* attacker;   // "player", "Rival" (faction 1), "Buddy" (faction 2, its own), "" for none
  bool explosion;
  bool ignoreFriendlyFire;
  bool hunter;
  // Preset into the agent's damaged flag, which blocks any further turn while it is set.
  bool alreadyTurned;
  const char* turnedOn;   // "player", "Rival" or "" when it is not turned
};

class RetaliationTest : public NpcRangeTest, public ::testing::WithParamInterface<RetaliationCase> {};

// Sends one hit of 5 through ApplyDamage and checks its two separate effects: the time stamp and
// the loss of points, which happen in every row, and the choice of a new target, which depends on
// the row.
TEST_P(RetaliationTest, TurnsAHurtNpcOnAKnownAttackerOnce) {
  const RetaliationCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartRange({Npc("Victim", {0, 0, 0}, {{"factionNum", 2}}), Npc("Rival", {5, 0, 5}, {{"factionNum", 1}}),
              Npc("Buddy", {-5, 0, 5}, {{"factionNum", 2}})});
  RunUntilSpawned({"Victim", "Rival", "Buddy"});
  npc::AI& victim = Ai("Victim");
  auto& body = *Object("Victim").GetComponent<npc::CharacterDamage>();
  // With 100 points at the start, the table's hit points can be read directly as percentages.
  ASSERT_FLOAT_EQ(body.initialHitPoints, 100);
  body.hitPoints = c.hitPointsBefore;
  victim.damaged = c.alreadyTurned;
  victim.ignoreFriendlyFire = c.ignoreFriendlyFire;
  victim.huntPlayer = c.hunter;
  // The victim may have picked a target since it spawned. Clearing it means that any target found
  // after the hit was set by the hit.
  victim.target = nullptr;

  const std::string attacker = c.attacker;
  fps::Damage hit;
  hit.amount = 5;
  hit.isExplosion = c.explosion;
  // For an empty attacker neither condition matches and the hit keeps its default, which is the
  // "no attacker" row.
  if (attacker == "player") hit.attacker = &Player();
  if (attacker == "Rival" || attacker == "Buddy") hit.attacker = &Object(attacker);
  // No frame runs between the hit and the checks, so the behaviour loop has no chance to pick or
  // drop a target in between.
  body.ApplyDamage(hit);

  EXPECT_FLOAT_EQ(victim.attackedTime, Now()) << "every hit is stamped";
  EXPECT_FLOAT_EQ(body.hitPoints, c.hitPointsBefore - 5);
  const std::string turnedOn = c.turnedOn;
  // In the row already turned, the flag stays true although nobody is targeted, so the flag alone
  // does not mean that this hit had an effect.
  EXPECT_EQ(victim.damaged, c.alreadyTurned || !turnedOn.empty());
  EXPECT_EQ(victim.playerAttacked, turnedOn == "player");
  if (turnedOn.empty()) {
    EXPECT_FALSE(victim.target);
  } else if (turnedOn == "player") {
    EXPECT_EQ(victim.target.get(), &Player());
    // The player has no NPC agent, so this reference must be empty when the player is the target.
    // Against an NPC it is set together with the target, and the aim height then comes from that
    // NPC's eyeHeight.
    EXPECT_FALSE(victim.TargetAIComponent);
    EXPECT_FLOAT_EQ(victim.targetEyeHeight, kPlayerAimHeight);
  } else {
    EXPECT_EQ(victim.target.get(), &Object(turnedOn));
    EXPECT_EQ(victim.TargetAIComponent.get(), &Ai(turnedOn));
    EXPECT_FLOAT_EQ(victim.targetEyeHeight, Ai(turnedOn).eyeHeight);
  }
}

// The rows at 40 points are far below the limit, so the flag or attacker a row changes is all that
// is left to stop the turn. The rows at 65 and 64.9 fix the limit itself as a strict "below".
INSTANTIATE_TEST_SUITE_P(
    Table, RetaliationTest,
    ::testing::Values(RetaliationCase{"a fresh NPC shrugs off a hit", 100, "player", false, false, false, false, ""},
                      RetaliationCase{"exactly 65 % is not below", 65, "player", false, false, false, false, ""},
                      RetaliationCase{"below 65 % turns on the player", 64.9f, "player", false, false, false, false, "player"},
                      RetaliationCase{"an explosion names nobody", 40, "player", true, false, false, false, ""},
                      RetaliationCase{"friendly fire ignored", 40, "player", false, true, false, false, ""},
                      RetaliationCase{"an NPC of another faction", 40, "Rival", false, false, false, false, "Rival"},
                      RetaliationCase{"an NPC of its own faction", 40, "Buddy", false, false, false, false, ""},
                      RetaliationCase{"a hunter keeps its prey", 40, "Rival", false, false, true, false, ""},
                      RetaliationCase{"turned once until cleared", 40, "Rival", false, false, false, true, ""},
                      RetaliationCase{"no attacker", 40, "", false, false, false, false, ""}));

// ---- Death -----------------------------------------------------------------------------------

TEST_F(DamageTest, DeathTakesTheNpcOffTheRollAndSwitchesItOffWhereItFell) {
  // Two hits of 60 against 100 points: the first leaves 40 and must not kill, the second takes
  // more than is left. The checks after it run in the same frame, so the whole shutdown has to
  // happen inside ApplyDamage.
  StartRange({Npc("Victim", {0, 0, 4})});
  RunUntilSpawned({"Victim"});
  npc::AI& victim = Ai("Victim");
  ASSERT_TRUE(Registry().IsRegistered(victim));
  ASSERT_GT(RunningRoutines(victim), 0u) << "footsteps run for the NPC's whole life";
  // Taken before the hits; as no frame passes until the death, this is also where the body falls.
  const Vec3 fellAt = Object("Victim").transform().position();

  auto& body = *Object("Victim").GetComponent<npc::CharacterDamage>();
  body.ApplyDamage({fellAt, 60, &Player(), false});
  EXPECT_FALSE(body.dead());
  body.ApplyDamage({fellAt, 60, &Player(), false});
  EXPECT_TRUE(body.dead());
  EXPECT_FALSE(Registry().IsRegistered(victim));
  EXPECT_EQ(RunningRoutines(victim), 0u);
  // Only the components are switched off. The object itself stays active, as checked further down,
  // so the body remains in the scene.
  EXPECT_FALSE(victim.enabled());
  EXPECT_FALSE(Agent("Victim").enabled());
  EXPECT_FALSE(Object("Victim").GetComponent<engine::Animator>()->enabled());

  const float stamped = victim.attackedTime;
  // Half a second passes, so that a stamp made by the next hit would differ from the one saved.
  RunFrames(30);
  body.ApplyDamage({fellAt, 60, &Player(), false});
  EXPECT_FLOAT_EQ(victim.attackedTime, stamped) << "a corpse takes no more hits";
  EXPECT_TRUE(Object("Victim").activeInHierarchy()) << "the body stays";
  EXPECT_NEAR(glm::length(Object("Victim").transform().position() - fellAt), 0, 1e-4f);
}

struct HitAmountCase {
  const char* name;
  float amount;
  bool counts;       // stamps the time and takes the amount off
  bool throughPart;  // dealt to an arm's body part instead of the body
};

class HitAmountTest : public NpcRangeTest, public ::testing::WithParamInterface<HitAmountCase> {};

TEST_P(HitAmountTest, EveryHitOfZeroOrMoreIsStampedAndNegativeOnesAreIgnored) {
  const HitAmountCase& c = GetParam();
  SCOPED_TRACE(c.name);
  json npc = Npc("Victim", {0, 0, 4});
  npc["children"] = {{{"name", "Arm"}, {"components", {{{"type", "BodyPartDamage"}}}}}};
  StartRange({npc});
  RunUntilSpawned({"Victim"});
  npc::AI& victim = Ai("Victim");
  auto& body = *Object("Victim").GetComponent<npc::CharacterDamage>();
  const float stampedBefore = victim.attackedTime;
  RunFrames(10);  // so a stamp of now differs from the one before
  ASSERT_TRUE(fps::DealDamage(Object(c.throughPart ? "Victim/Arm" : "Victim"),
                              {Object("Victim").transform().position(), c.amount, &Player(), false}));
  if (c.counts) {
    EXPECT_FLOAT_EQ(victim.attackedTime, Now());
    EXPECT_FLOAT_EQ(body.hitPoints, 100 - c.amount);
  } else {
    EXPECT_FLOAT_EQ(victim.attackedTime, stampedBefore);
    EXPECT_FLOAT_EQ(body.hitPoints, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Amounts, HitAmountTest,
                         ::testing::Values(HitAmountCase{"a hit of 0", 0, true, false},
                                           HitAmountCase{"a hit of 5", 5, true, false},
                                           HitAmountCase{"a negative hit", -5, false, false},
                                           HitAmountCase{"a broken amount", std::numeric_limits<float>::quiet_NaN(), false, false},
                                           HitAmountCase{"a hit of 0 on the arm", 0, true, true},
                                           HitAmountCase{"a hit of 5 on the arm", 5, true, true},
                                           HitAmountCase{"a negative hit on the arm", -5, false, true},
                                           HitAmountCase{"a broken amount on the arm", std::numeric_limits<float>::quiet_NaN(), false, true}));

// ---- Body parts ------------------------------------------------------------------------------

TEST_F(DamageTest, ABodyPartNamesItsAgentAndPassesOnScaledHits) {
  json npc = Npc("Victim", {0, 0, 4});
  // Two ways to reach the agent: the head names none and has to search its parents, while the arm,
  // one level deeper under Gear, gives the NPC by name in AIComponent.
  npc["children"] = {
      {{"name", "Head"},
       {"layer", fps::layers::kNpcBody},
       {"position", {0, 1.7, 0}},
       {"components", {{{"type", "SphereCollider"}, {"radius", 0.15}}, {{"type", "BodyPartDamage"}, {"damageMultiplier", 2.5}}}}},
      {{"name", "Gear"}, {"children", {{{"name", "Arm"}, {"components", {{{"type", "BodyPartDamage"}, {"AIComponent", "Victim"}}}}}}}}};
  StartRange({npc});
  RunUntilSpawned({"Victim"});
  auto& head = *Object("Victim/Head").GetComponent<npc::BodyPartDamage>();
  auto& arm = *Object("Victim/Gear/Arm").GetComponent<npc::BodyPartDamage>();
  EXPECT_EQ(head.Agent(), &Ai("Victim")) << "found above it";
  EXPECT_EQ(arm.Agent(), &Ai("Victim")) << "named";

  auto& body = *Object("Victim").GetComponent<npc::CharacterDamage>();
  // The head's multiplier of 2.5 turns 10 into 25, leaving 75. The arm sets no multiplier, so its
  // 10 arrives unchanged and leaves 65.
  ASSERT_TRUE(fps::DealDamage(Object("Victim/Head"), {{0, 1.7f, 4}, 10, &Player(), false}));
  EXPECT_FLOAT_EQ(body.hitPoints, 75);
  ASSERT_TRUE(fps::DealDamage(Object("Victim/Gear/Arm"), {{0, 1, 4}, 10, &Player(), false}));
  EXPECT_FLOAT_EQ(body.hitPoints, 65);
  EXPECT_FLOAT_EQ(Ai("Victim").attackedTime, Now());
}

// ---- The NPC attack component ----------------------------------------------------------------

class AttackTest : public NpcRangeTest {
 protected:
  void StartShooter(const std::vector<json>& extra) {
    std::vector<json> objects{Npc("Shooter", {0, 0, 0}, {{"factionNum", 2}, {"eyeHeight", 0.5}})};
    objects.insert(objects.end(), extra.begin(), extra.end());
    StartRange(objects, {0, 0, 10});
    RunUntilSpawned({"Shooter"});
    Pin("Shooter", {0, 0, 0});
    attack().damage = 12;
    attack().fireInterval = 0.5f;
    // These shots go exactly where they are aimed, at once; the aim time and spread have tests
    // of their own.
    attack().aimTime = 0;
    attack().spreadDegrees = 0;
  }
  npc::NPCAttack& attack() { return *Object("Shooter").GetComponent<npc::NPCAttack>(); }
  float PlayerHitPoints() { return Player().GetComponent<fps::PlayerCharacter>()->hitPoints; }
  void AimAt(const Vec3& point) { Ai("Shooter").lastVisibleTargetPosition = point; }
};

// The player falls from 100 to 88 and then to 76, at 12 a shot, with a refused shot in between
// that costs nothing.
TEST_F(AttackTest, AShotAtThePlayerHurtsItAndTheRateLimitSwallowsTheNextOne) {
  StartShooter({});
  AimAt({0, 0.5f, 10});
  EXPECT_TRUE(attack().Fire());
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 88);
  EXPECT_EQ(Player().GetComponent<fps::PlayerCharacter>()->lastHit().attacker.get(), &Object("Shooter"));

  RunFrames(20);  // a third of a second
  EXPECT_FALSE(attack().Fire());
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 88);
  // 20 and 12 frames make 32, about 0.53 s since the first shot, just past the interval. Had the
  // refused call restarted the limit, only 0.2 s would have gone by and this shot would fail, so a
  // refusal must leave the clock alone.
  RunFrames(12);
  EXPECT_TRUE(attack().Fire());
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 76);
}

TEST_F(AttackTest, AnAttackAnnouncesItsShotWhatItMetAndANearMissOfThePlayer) {
  using Kind = fps::CombatEventKind;
  StartShooter({Box("Wall", {-3, 1, 5}, {2, 2, 0.3f})});
  testsupport::CombatLog log;
  AimAt({0, 0.5f, 10});
  ASSERT_TRUE(attack().Fire());
  ASSERT_EQ(log.Count(Kind::kShot), 1);
  EXPECT_EQ(log.Of(Kind::kShot)[0].shooter, fps::Shooter::kNpc);
  EXPECT_EQ(log.Of(Kind::kShot)[0].source, &Object("Shooter"));
  ASSERT_EQ(log.Count(Kind::kImpact), 1);
  EXPECT_TRUE(log.Of(Kind::kImpact)[0].flesh);
  EXPECT_EQ(log.Count(Kind::kPlayerHit), 1);
  EXPECT_EQ(log.Count(Kind::kNearMiss), 0) << "a hit is no near miss";

  // A metre beside the head: a near miss, nothing met.
  log.Clear();
  RunFrames(31);
  AimAt({1, 1.5f, 10});
  ASSERT_TRUE(attack().Fire());
  EXPECT_EQ(log.Count(Kind::kShot), 1);
  EXPECT_EQ(log.Count(Kind::kImpact), 0);
  EXPECT_EQ(log.Count(Kind::kPlayerHit), 0);
  ASSERT_EQ(log.Count(Kind::kNearMiss), 1);
  EXPECT_EQ(log.Of(Kind::kNearMiss)[0].source, &Object("Shooter"));

  // Into the wall, far from the player: an impact on level geometry only.
  log.Clear();
  RunFrames(31);
  AimAt({-3, 1, 5});
  ASSERT_TRUE(attack().Fire());
  ASSERT_EQ(log.Count(Kind::kImpact), 1);
  EXPECT_FALSE(log.Of(Kind::kImpact)[0].flesh);
  EXPECT_EQ(log.Of(Kind::kImpact)[0].struck, &Object("Wall"));
  EXPECT_EQ(log.Count(Kind::kNearMiss), 0);
}

TEST_F(AttackTest, FireIsRefusedUntilTheAimTimeAtEachNewTarget) {
  json ally = Npc("Ally", {-4, 0, 8}, {{"factionNum", 2}});
  StartShooter({ally});
  RunUntilSpawned({"Ally"});
  Quiet("Shooter");
  attack().aimTime = 0.5f;
  attack().fireInterval = 0;
  Ai("Shooter").TargetPlayer();
  AimAt({0, 0.5f, 10});
  EXPECT_FALSE(attack().Fire()) << "the first call takes the target and starts to aim";
  RunFrames(24);  // 0.4 s
  EXPECT_FALSE(attack().Fire());
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 100);
  RunFrames(7);
  EXPECT_TRUE(attack().Fire()) << "aimed for half a second";
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 88);
  RunFrames(1);
  EXPECT_TRUE(attack().Fire()) << "the same target needs no new aim";

  Ai("Shooter").TargetNpc(Ai("Ally"));
  AimAt({-4, 1, 8});
  EXPECT_FALSE(attack().Fire()) << "a new target is aimed at afresh";
  RunFrames(31);
  EXPECT_TRUE(attack().Fire());
}

struct NpcDifficultyCase {
  const char* name;
  engine::Difficulty difficulty;
};

class NpcDifficultyTest : public AttackTest, public ::testing::WithParamInterface<NpcDifficultyCase> {};

TEST_P(NpcDifficultyTest, TheDifficultyScalesAimTimeSpreadAndDamageFromNormal) {
  const NpcDifficultyCase& c = GetParam();
  engine::UserSettings settings = engine::Settings(runtime()).settings();
  settings.difficulty = c.difficulty;
  engine::Settings(runtime()).UseForThisRun(settings);
  StartShooter({});
  attack().aimTime = 0.5f;
  attack().spreadDegrees = 2;
  const float aim = attack().AimSeconds(), spread = attack().SpreadAt(10), damage = attack().ShotDamage();
  switch (c.difficulty) {
    case engine::Difficulty::kEasy:
      EXPECT_GT(aim, 0.5f);
      EXPECT_GT(spread, 2);
      EXPECT_LT(damage, 12);
      break;
    case engine::Difficulty::kNormal:
      EXPECT_FLOAT_EQ(aim, 0.5f);
      EXPECT_FLOAT_EQ(spread, 2);
      EXPECT_FLOAT_EQ(damage, 12);
      break;
    case engine::Difficulty::kHard:
      EXPECT_LT(aim, 0.5f);
      EXPECT_LT(spread, 2);
      EXPECT_GT(damage, 12);
      break;
  }
  EXPECT_GT(attack().SpreadAt(50), spread) << "past the effective range the spread grows";
}

INSTANTIATE_TEST_SUITE_P(Table, NpcDifficultyTest,
                         ::testing::Values(NpcDifficultyCase{"easy", engine::Difficulty::kEasy},
                                           NpcDifficultyCase{"normal", engine::Difficulty::kNormal},
                                           NpcDifficultyCase{"hard", engine::Difficulty::kHard}),
                         [](const auto& param) { return std::string(param.param.name); });

// Fires twice at mirrored positions, once through a wall and once through a pane on layer 5, so
// that the layer decides whether the player is hurt.
TEST_F(AttackTest, WallsStopTheShotAndLayersOutsideTheMaskDoNot) {
  // The rays cross z = 5 at x = -1.5 and 1.5.
  StartShooter({Box("Wall", {-1.5f, 1, 5}, {2, 2, 0.3f}),
                {{"name", "Glass"}, {"layer", 5}, {"position", {1.5, 1, 5}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {2, 2, 0.3}}}}}}});
  PlacePlayer({-3, 0, 10});
  AimAt({-3, 0.5f, 10});
  // True although the player is unharmed: the result says that a shot was fired, not that it hit
  // its target.
  EXPECT_TRUE(attack().Fire());
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 100) << "the wall took it";

  RunFrames(31);
  PlacePlayer({3, 0, 10});
  AimAt({3, 0.5f, 10});
  EXPECT_TRUE(attack().Fire());
  EXPECT_FLOAT_EQ(PlayerHitPoints(), 88) << "layer 5 is not on the sight mask";
}

// The same shot of 12 has to find a different receiver on each object: a body part that passes it
// on to the NPC, and the health component of a soldier.
TEST_F(AttackTest, ShotsHurtNpcsThroughTheirBodyPartsAndEnemySoldiers) {
  json target = Npc("Target", {-4, 0, 8}, {{"factionNum", 1}});
  // The head sits above the body capsule, so that a shot at it meets it first.
  target["children"] = {{{"name", "Head"},
                         {"layer", fps::layers::kNpcBody},
                         {"position", {0, 2.1, 0}},
                         {"components", {{{"type", "SphereCollider"}, {"radius", 0.2}},
                                         {{"type", "BodyPartDamage"}, {"damageMultiplier", 2}}}}}};
  json soldier = {{"name", "Soldier"},
                  {"layer", fps::layers::kSoldierBody},
                  {"position", {5, 0, 8}},
                  {"components", {{{"type", "BoxCollider"}, {"size", {0.8, 1.8, 0.5}}, {"center", {0, 0.9, 0}}},
                                  {{"type", "EnemySoldier"}},
                                  {{"type", "SoldierHealth"}, {"health", 50}}}}};
  StartShooter({target, soldier});
  // StartShooter waits only for the shooter. The target must have spawned before it is pinned, and
  // without the pin it could walk out of the line of fire.
  RunUntilSpawned({"Target"});
  Pin("Target", {-4, 0, 8});

  AimAt({-4, 2.1f, 8});
  ASSERT_TRUE(attack().Fire());
  // The head doubles the 12 to 24, which leaves 76; a hit on the body capsule would have left 88.
  EXPECT_FLOAT_EQ(Object("Target").GetComponent<npc::CharacterDamage>()->hitPoints, 76);
  EXPECT_FLOAT_EQ(Ai("Target").attackedTime, Now());

  RunFrames(31);
  // The soldier's box reaches from the ground to 1.8 m, so a point 1 m up is well inside it. No
  // multiplier applies here: 50 less 12 is 38.
  AimAt({5, 1, 8});
  ASSERT_TRUE(attack().Fire());
  EXPECT_FLOAT_EQ(Object("Soldier").GetComponent<soldiers::SoldierHealth>()->health, 38);
}

}  // namespace
}  // namespace npc_test

namespace npc_test {
namespace {

// ---- A melee hit from behind -----------------------------------------------------------------

struct BehindCase {
  const char* name;
  bool melee;
  bool playerBehind;
  // 80 means the hit of 10 was doubled, 90 that it was taken as it came.
  float hitPointsLeft;  // of 100, after a hit of 10
};

class BehindMeleeTest : public NpcRangeTest, public ::testing::WithParamInterface<BehindCase> {};

// The multiplier needs both conditions at once: a melee hit, and an agent whose playerIsBehind is
// set.
TEST_P(BehindMeleeTest, AMeleeHitOnAnNpcThatFoundThePlayerBehindItTakesTheMultiplier) {
  const BehindCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartRange({Npc("Victim", {0, 0, 0}, {{"factionNum", 2}})});
  RunUntilSpawned({"Victim"});
  // Quieted before the flag is written, so that the agent's own routines do not change it ahead of
  // the hit.
  Quiet("Victim");
  // The flag is set directly and the player stands in the same place in every row, so the damage
  // code has to go by what the agent has noticed and not by the positions.
  Ai("Victim").playerIsBehind = c.playerBehind;
  fps::Damage hit;
  hit.amount = 10;
  hit.isMelee = c.melee;
  hit.attacker = &Player();
  Object("Victim").GetComponent<npc::CharacterDamage>()->ApplyDamage(hit);
  EXPECT_FLOAT_EQ(Object("Victim").GetComponent<npc::CharacterDamage>()->hitPoints, c.hitPointsLeft);
}

// Next to the doubled case, each of the other rows takes away one of the two conditions, which
// shows that neither is enough alone.
INSTANTIATE_TEST_SUITE_P(Table, BehindMeleeTest,
                         ::testing::Values(BehindCase{"melee from behind", true, true, 80},
                                           BehindCase{"melee from the front", true, false, 90},
                                           BehindCase{"a shot from behind", false, true, 90}));

}  // namespace
}  // namespace npc_test
