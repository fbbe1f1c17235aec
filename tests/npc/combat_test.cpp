// The attack loop, the shot and the turn on the range. The fighter is pinned off its navigation
// agent at the origin facing +z with its eye 0.5 m up, level with the player's aim point, and
// quieted, so that each test starts the routine it looks at from a known state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"

namespace npc_test {
namespace {

constexpr float kLevelEye = 0.5f;

class CombatTest : public NpcRangeTest {
 protected:
  // A hostile fighter at the origin and the player at `player`, with `objects` added.
  void StartFighter(const Vec3& player, const json& fields = json::object(), std::vector<json> objects = {}) {
    json ai = {{"factionNum", 2}, {"eyeHeight", kLevelEye}};
    for (const auto& [key, value] : fields.items()) ai[key] = value;
    objects.push_back(Npc("Fighter", {0, 0, 0}, ai));
    StartRange(objects, player);
    RunUntilSettled({"Fighter"});
    Pin("Fighter", {0, 0, 0});
    Quiet("Fighter");
  }
  npc::AI& Fighter() { return Ai("Fighter"); }
  npc::NPCAttack& Attack() { return *Object("Fighter").GetComponent<npc::NPCAttack>(); }
  // Aims the fighter at the player and starts its attack loop; it runs its first pass at once.
  engine::RoutineHandle Fight() {
    Fighter().TargetPlayer();
    return Fighter().StartRoutine(Fighter().AttackTarget());
  }
  bool Traced(const char* routine, const char* branch) {
    for (const npc::Decision& d : Fighter().trace().Decisions()) {
      if (std::string(d.routine) == routine && std::string(d.branch) == branch) return true;
    }
    return false;
  }
};

TEST_F(CombatTest, InTheFirstSecondAfterTheLevelLoadsAPassBeginsWithAOneSecondWait) {
  // A hunter starts its attack loop when it spawns, 0.1 s in; its first chase step (the first
  // call of InitializeAnim) comes only after the wait.
  StartRange({Npc("Hunter", {0, 0, 0}, {{"huntPlayer", true}})}, {0, 0, 8});
  ASSERT_TRUE(RunUntil([&] { return Ai("Hunter").animInitialized; }, 120));
  EXPECT_GE(Now(), 0.1f + 1.0f - 1e-3f);
  EXPECT_LT(Now(), 0.1f + 1.0f + 2.5f / 60);
}

TEST_F(CombatTest, ANonHunterDropsATargetBeyondItsReachAtOnce) {
  StartFighter({0, 0, 20});
  npc::AI& fighter = Fighter();
  fighter.attackRangeAmt = 19.9f;
  fighter.speedAmt = 0;
  engine::RoutineHandle fight = Fight();
  EXPECT_FALSE(fight.running());
  EXPECT_FALSE(fighter.target);
  EXPECT_FLOAT_EQ(fighter.speedAmt, fighter.walkSpeed);
  EXPECT_TRUE(Traced("AttackTarget", "out of reach"));
}

TEST_F(CombatTest, AHunterNeverDropsThePlayerForDistanceOrForLosingSight) {
  // The player 40 m away (beyond the default reach) behind a wall.
  StartFighter({0, 0, 25}, {{"huntPlayer", true}}, {Box("Wall", {0, 1.5f, 12}, {10, 3, 0.5f})});
  npc::AI& hunter = Fighter();
  hunter.attackRangeAmt = 10;
  engine::RoutineHandle fight = Fight();
  RunFrames(600);
  EXPECT_TRUE(fight.running());
  EXPECT_EQ(hunter.target.get(), &Player());
  EXPECT_FALSE(hunter.targetVisible);
}

// ---- Range and angle ---------------------------------------------------------------------------

struct ShotCase {
  const char* name;
  float distance;
  bool shoots;
};

class ShootRangeTest : public CombatTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShootRangeTest, StopsAndTurnsWithinShootRangeAndShootsOnlyCloser) {
  const ShotCase& c = GetParam();
  SCOPED_TRACE(c.name);
  // Off the fighter's axis (3-4-5), so that it has to turn.
  StartFighter({0.6f * c.distance, 0, 0.8f * c.distance});
  npc::AI& fighter = Fighter();
  ASSERT_FLOAT_EQ(engine::Distance(fighter.transform().position(), Player().transform().position()), c.distance);
  fighter.speedAmt = 3;
  Fight();
  // It stood and turned on the first pass: the turn runs, the agent was told to stand.
  EXPECT_TRUE(fighter.turning);
  EXPECT_FLOAT_EQ(Agent("Fighter").speed, 0);
  RunFrames(180);
  EXPECT_EQ(Attack().lastFireTime > 0, c.shoots);
}

INSTANTIATE_TEST_SUITE_P(Table, ShootRangeTest,
                         ::testing::Values(ShotCase{"exactly shootRange", 15, false},
                                           ShotCase{"just inside", 14.9f, true}));

TEST_F(CombatTest, AnAngleOfExactlyShootAngleDoesNotShoot) {
  StartFighter({3, 0, 10});
  npc::AI& fighter = Fighter();
  // The angle the first pass measures, computed the same way, before any turn moves the body.
  const Vec3 aim = Player().transform().position() + Player().transform().up() * kPlayerAimHeight;
  const Vec3 toAim = aim - fighter.EyePoint();
  const float angle = engine::Angle(fighter.transform().forward(), Vec3{toAim.x, 0, toAim.z});
  ASSERT_GT(angle, 10.0f);

  for (const auto& [shootAngle, shoots] : std::vector<std::pair<float, bool>>{{angle, false}, {angle + 0.01f, true}}) {
    Quiet("Fighter");
    fighter.transform().SetRotation(engine::Euler(0, 0, 0));
    fighter.shootAngle = shootAngle;
    fighter.cancelRotate = true;  // the turn ends at once, so the facing stays as measured
    Fight();
    EXPECT_EQ(!fighter.attackFinished, shoots) << "shootAngle " << shootAngle;
    fighter.StopAllRoutines();
  }
}

// ---- Voices ------------------------------------------------------------------------------------

TEST_F(CombatTest, TheAlertComesFirstAndTauntsOnlyAfterTheTauntDelay) {
  for (const char* clip : {"alert.wav", "taunt.wav"}) {
    std::filesystem::copy_file(testsupport::ProjectContentDir() / "sounds" / "click.wav",
                               config_.contentDir / "sounds" / clip);
  }
  StartFighter({0, 0, 10}, {{"alertSnds", {"sounds/alert.wav"}}, {"tauntSnds", {"sounds/taunt.wav"}}, {"tauntChance", 1}});
  npc::AI& fighter = Fighter();
  fighter.lastTauntTime = -100;  // long ago: only the missing alert holds the taunt back
  audio().ClearPlayed();
  const float started = Now();
  Fight();
  const auto plays = [&](const std::string& clip) {
    int n = 0;
    for (const auto& record : Played()) n += record.clipName.find(clip) != std::string::npos;
    return n;
  };
  EXPECT_EQ(plays("alert"), 1);
  EXPECT_EQ(plays("taunt"), 0);
  EXPECT_TRUE(fighter.alertTaunt);
  // The alert set the taunt clock: no taunt until tauntDelay (2 s) has passed.
  RunUntil([&] { return plays("taunt") > 0; }, 240);
  EXPECT_GE(Now() - started, fighter.tauntDelay);
  EXPECT_EQ(plays("alert"), 1) << "one alert per fight";
}

// ---- The shot ----------------------------------------------------------------------------------

TEST_F(CombatTest, AfterAShotTheNextStartsOnlyAfterThePassPause) {
  StartFighter({0, 0, 8}, {{"shootAngle", 30}});
  npc::AI& fighter = Fighter();
  Fight();
  // Past the first-pass flag, then time the gap between the end of one shot and the next.
  ASSERT_TRUE(RunUntil([&] { return !fighter.attackFinished && !fighter.animInit; }, 300));
  ASSERT_TRUE(RunUntil([&] { return fighter.attackFinished; }, 120));
  const float finished = Now();
  ASSERT_TRUE(RunUntil([&] { return !fighter.attackFinished; }, 120));
  EXPECT_NEAR(Now() - finished, 0.3f, 1.5f / 60);
}

TEST_F(CombatTest, ARefusedFireStillCostsTheWholeShotRoutine) {
  StartFighter({0, 0, 8});
  npc::AI& fighter = Fighter();
  Attack().lastFireTime = Now();  // its rate limit refuses the next fire
  Attack().fireInterval = 100;
  const float refusedAt = Attack().lastFireTime;
  const float started = Now();
  fighter.StartRoutine(fighter.Shoot());
  EXPECT_FALSE(fighter.attackFinished);
  EXPECT_EQ(AnimState("Fighter"), npc::kAnimAttack);
  ASSERT_TRUE(RunUntil([&] { return fighter.attackFinished; }, 120));
  // Wind-up 0.35 s, then 0.35 s plus 0 to 0.75 s of recovery.
  EXPECT_GE(Now() - started, 0.7f - 1e-3f);
  EXPECT_LE(Now() - started, 1.45f + 1.5f / 60);
  EXPECT_FLOAT_EQ(Attack().lastFireTime, refusedAt) << "the fire was refused";
  EXPECT_NEAR(fighter.attackTime, started + 0.35f + 2, 1.5f / 60);
  EXPECT_EQ(AnimState("Fighter"), npc::kAnimIdle);
}

TEST_F(CombatTest, AShotCutOffByEnablingTheNpcAgainDoesNotHoldItStillForGood) {
  StartRange({Npc("Sentry", {0, 0, 0}, {{"factionNum", 1}})});
  RunUntilSettled({"Sentry"});
  npc::AI& sentry = Ai("Sentry");
  sentry.StartRoutine(sentry.Shoot());
  sentry.StartRoutine(sentry.RotateTowards({5, 0, 5}, 10, 2, false));
  ASSERT_FALSE(sentry.attackFinished);
  ASSERT_TRUE(sentry.turning);
  engine::SceneObject& body = Object("Sentry");
  body.SetActive(false);
  body.SetActive(true);  // every routine stops: the shot never reaches its last step
  EXPECT_TRUE(sentry.attackFinished);
  EXPECT_FALSE(sentry.turning);
  // Sent home from its new spawn, it walks there.
  sentry.startPosition = {0, 0, 10};
  ASSERT_TRUE(RunUntil([&] { return engine::Distance(sentry.transform().position(), Vec3(0, 0, 10)) < 2.5f; }, 900));
}

// ---- Losing the target -------------------------------------------------------------------------

TEST_F(CombatTest, AHiddenTargetIsSearchedForSixSecondsAfterItWasLastSeenThenDropped) {
  // A wall along x = 6 hides the player once it steps to x = 12.
  StartFighter({0, 0, 10}, {}, {Box("Wall", {6, 1.5f, 6}, {0.5f, 3, 12})});
  npc::AI& fighter = Fighter();
  fighter.shootRange = 5;  // it chases rather than shoots
  engine::RoutineHandle fight = Fight();
  ASSERT_TRUE(fighter.targetVisible);
  PlacePlayer({12, 0, 6});
  ASSERT_TRUE(RunUntil([&] { return !fighter.targetVisible; }, 30));
  const float lastSeen = fighter.timeout - 6;

  ASSERT_TRUE(RunUntil([&] { return Now() > lastSeen + 5.8f; }, 600));
  EXPECT_TRUE(fight.running());
  EXPECT_EQ(fighter.target.get(), &Player());
  EXPECT_FLOAT_EQ(fighter.speedAmt, fighter.runSpeed) << "still running after it";

  ASSERT_TRUE(RunUntil([&] { return !fight.running(); }, 60));
  EXPECT_GE(Now(), lastSeen + 6 - 1e-3f);
  EXPECT_FALSE(fighter.target);
  EXPECT_FLOAT_EQ(fighter.speedAmt, 0);
  EXPECT_FALSE(fighter.alertTaunt);
  const npc::Decision* last = fighter.trace().Last("AttackTarget");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Describe().substr(last->Describe().find(' ') + 1), "AttackTarget: target lost 6.0 s");
}

TEST_F(CombatTest, TheAlertIsKeptWhenTheFightEndsByDeathOrDistance) {
  StartFighter({0, 0, 20}, {}, {Npc("Enemy", {5, 0, 5}, {{"factionNum", 1}})});
  npc::AI& fighter = Fighter();
  fighter.alertTaunt = true;
  fighter.attackRangeAmt = 10;
  engine::RoutineHandle fight = Fight();
  EXPECT_FALSE(fight.running()) << "out of reach";
  EXPECT_TRUE(fighter.alertTaunt);

  fighter.TargetNpc(Ai("Enemy"));
  Ai("Enemy").SetEnabled(false);  // dead
  fight = fighter.StartRoutine(fighter.AttackTarget());
  EXPECT_FALSE(fight.running());
  EXPECT_FALSE(fighter.TargetAIComponent);
  EXPECT_TRUE(fighter.alertTaunt);
}

// ---- The turn ----------------------------------------------------------------------------------

struct TurnCase {
  const char* name;
  Vec3 point;
  bool turns;
};

class TurnAxisTest : public CombatTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnAxisTest, ATurnAlongAnAxisEndsAtOnce) {
  const TurnCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartFighter({0, 0, -20});
  npc::AI& fighter = Fighter();
  engine::RoutineHandle turn = fighter.StartRoutine(fighter.RotateTowards(c.point, 10, 2, false));
  EXPECT_EQ(turn.running(), c.turns);
  EXPECT_EQ(fighter.turning, c.turns);
}

INSTANTIATE_TEST_SUITE_P(Table, TurnAxisTest,
                         ::testing::Values(TurnCase{"x exactly 0", {0, 0, 5}, false},
                                           TurnCase{"z exactly 0", {5, 0, 0}, false},
                                           TurnCase{"both off axis", {5, 0, 5}, true}));

TEST_F(CombatTest, ATurnStartedWhileCancelRotateIsSetEndsAtOnceAndClearsIt) {
  StartFighter({0, 0, -20});
  npc::AI& fighter = Fighter();
  fighter.cancelRotate = true;
  engine::RoutineHandle turn = fighter.StartRoutine(fighter.RotateTowards({5, 0, 5}, 10, 2, false));
  EXPECT_FALSE(turn.running());
  EXPECT_FALSE(fighter.turning);
  EXPECT_FALSE(fighter.cancelRotate);
  EXPECT_VEC_NEAR(fighter.transform().forward(), Vec3(0, 0, 1), 1e-5f);
}

TEST_F(CombatTest, ATurnFacesItsPointLevelAndEndsWithinItsTimeLimit) {
  StartFighter({0, 0, -20});
  npc::AI& fighter = Fighter();
  engine::RoutineHandle turn = fighter.StartRoutine(fighter.RotateTowards({10, 3, 10}, 10, 2, false));
  RunFrames(60);
  EXPECT_NEAR(fighter.transform().eulerAngles().y, 45, 0.5f);
  EXPECT_NEAR(fighter.transform().eulerAngles().x, 0, 1e-3f) << "no pitch";
  EXPECT_VEC_NEAR(fighter.lastVisibleTargetPosition, Vec3(10, 3, 10), 1e-5f);
  ASSERT_TRUE(RunUntil([&] { return !turn.running(); }, 90));
  EXPECT_FALSE(fighter.turning);
}

TEST_F(CombatTest, InPursuitOfTheLeanPointATurnAimsAtTheLastVisiblePositionAndLeavesIt) {
  StartFighter({0, 0, -20});
  npc::AI& fighter = Fighter();
  fighter.pursueTarget = true;
  fighter.lastVisibleTargetPosition = {-10, 0.5f, 10};
  fighter.StartRoutine(fighter.RotateTowards({10, 0, 10}, 10, 2, true));
  RunFrames(60);
  EXPECT_VEC_NEAR(fighter.lastVisibleTargetPosition, Vec3(-10, 0.5f, 10), 1e-6f);
  EXPECT_NEAR(fighter.transform().eulerAngles().y, 315, 0.5f);
}

// The turn of a body under a parent goes through its parent's rotation: still level in the world.
TEST_F(CombatTest, ABodyUnderATurnedParentTurnsToItsPointInTheWorldLevel) {
  StartFighter({0, 0, -20});
  npc::AI& fighter = Fighter();
  engine::SceneObject* holder = runtime().CreateObject("Holder");
  holder->transform().SetRotation(engine::Euler(0, 30, 0));
  fighter.transform().SetParent(&holder->transform());
  fighter.StartRoutine(fighter.RotateTowards({10, 3, 10}, 10, 2, false));
  RunFrames(60);
  const Vec3 euler = fighter.transform().eulerAngles();
  EXPECT_NEAR(euler.y, 45, 0.5f) << "world yaw";
  EXPECT_NEAR(euler.x, 0, 1e-3f) << "no pitch";
  EXPECT_NEAR(euler.z, 0, 1e-3f) << "no roll";
  EXPECT_NEAR(fighter.transform().localEulerAngles().y, 15, 0.5f) << "the parent's 30 degrees taken off";
}

}  // namespace
}  // namespace npc_test
