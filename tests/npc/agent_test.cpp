// The NPC agent's life on a real range: the spawn roll and registration, the spawn routine onto
// the navigation mesh and the first behaviour it picks, movement pace and animation, and what
// enabling resets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "npc/waypoint_group.h"
#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"

namespace npc_test {
namespace {

using AgentTest = NpcRangeTest;

// ---- Spawn roll and registration ------------------------------------------------------------

struct SpawnRollCase {
  float chance;
  int placed;
  // Both bounds are inclusive. For a chance of 1 they coincide at the number placed. For 0.25 of
  // 240 they lie 20 either side of the expected 60, about three standard deviations.
  int fewestKept;
  int mostKept;
};

class SpawnRollTest : public NpcRangeTest, public ::testing::WithParamInterface<SpawnRollCase> {};

// Checks the roll from two sides: how many agents are left in the scene, and whether the registry
// holds those and nothing else.
TEST_P(SpawnRollTest, KeepsTheChanceOfNpcsAndRegistersOnlyThose) {
  const SpawnRollCase& c = GetParam();
  // The fixed seed goes into the config ahead of Restart(), so that the number surviving the 0.25
  // roll does not change from run to run.
  config_.seed = 20261223;
  Restart();
  std::vector<json> npcs;
  // i % 30 picks the column and i / 30 the row. The last of 240, i = 239, is column 29 of row 7
  // and stands at x = 19.5, z = 0.5.
  for (int i = 0; i < c.placed; ++i) {
    // A grid of NPCs 1.5 m apart, well inside the floor.
    const Vec3 at{-24 + 1.5f * static_cast<float>(i % 30), 0, -10 + 1.5f * static_cast<float>(i / 30)};
    npcs.push_back(Npc("Npc" + std::to_string(i), at, {{"randomSpawnChance", c.chance}}));
  }
  StartRange(npcs);
  // The count waits three frames rather than following the start directly, which gives the NPCs
  // that failed the roll time to go.
  RunFrames(3);

  const std::vector<npc::AI*> alive = runtime().FindObjectsOfType<npc::AI>();
  const int kept = static_cast<int>(alive.size());
  EXPECT_GE(kept, c.fewestKept);
  EXPECT_LE(kept, c.mostKept);
  // Exactly the NPCs that stayed are on the roll, every one of them once.
  ASSERT_EQ(Registry().Npcs.size(), alive.size());
  // With the sizes equal, finding every live NPC on the roll leaves no room for a double or a
  // leftover: either would make the roll longer than the live list.
  for (npc::AI* npc : alive) EXPECT_TRUE(Registry().IsRegistered(*npc)) << npc->object().name();
  for (const auto& entry : Registry().Npcs) EXPECT_TRUE(entry) << "a removed NPC is registered";
}

// 0.25 of 240: 60 expected, with a standard deviation of about 6.7.
INSTANTIATE_TEST_SUITE_P(Chances, SpawnRollTest,
                         ::testing::Values(SpawnRollCase{1, 60, 60, 60}, SpawnRollCase{0.25f, 240, 40, 80}));

// The registry is optional: an NPC that finds no manager leaves both of its references empty, yet
// still gets through the spawn routine and onto the mesh.
TEST_F(AgentTest, WithoutAnNpcManagerTheNpcStaysUnregisteredAndStillSpawns) {
  // This scene is written by hand instead of through StartRange, with nothing but a floor and the
  // NPC. The floor is 0.5 m thick and centred at y = -0.25, so its top is at y = 0, where the NPC
  // is placed.
  WriteScene("Bare", json{{"objects", {Box("Floor", {0, -0.25f, 0}, {60, 0.5f, 60}, true), Npc("Loner", {0, 0, 0})}},
                          {"settings", RangeSettings()}}
                         .dump());
  Start("Bare");
  RunUntilSpawned({"Loner"});
  EXPECT_FALSE(Ai("Loner").NPCRegistryComponent);
  EXPECT_FALSE(Ai("Loner").NPCMgrObj);
  EXPECT_TRUE(Agent("Loner").isOnNavMesh());
}

TEST_F(AgentTest, APlayerWithoutABodyIsOneWarningAtLoadNamingIt) {
  // The range with the player's stance naming no body capsule, and two NPCs that look for it.
  json scene = {{"objects", RangeObjects({0, 0, -20})}, {"settings", RangeSettings()}};
  for (json& object : scene["objects"]) {
    if (object["name"] != "Player") continue;
    for (json& component : object["components"]) {
      if (component["type"] == "WalkerStance") component.erase("bodyCapsule");
    }
  }
  scene["objects"].push_back(Npc("Red", {0, 0, 0}, {{"factionNum", 2}}));
  scene["objects"].push_back(Npc("Blue", {4, 0, 0}, {{"factionNum", 2}}));
  WriteScene("NoBody", scene.dump());
  Start("NoBody");
  RunUntilSpawned({"Red", "Blue"});
  RunFrames(60);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "bodyCapsule"), 1u);
  EXPECT_EQ(logs().Count(engine::LogLevel::Warning, "Player 'Player'"), 1u) << "the warning names the player object";
}

TEST_F(AgentTest, APlayerWithItsBodyGivesNoWarning) {
  StartRange({Npc("Red", {0, 0, 0}, {{"factionNum", 2}})});
  RunUntilSpawned({"Red"});
  EXPECT_EQ(logs().Count("bodyCapsule"), 0u);
}

// ---- The spawn routine ------------------------------------------------------------------------

TEST_F(AgentTest, AnNpcOffTheMeshWarnsOnceAfterAboutATenthOfASecondAndDoesNothing) {
  // Far off the floor, with footsteps and a separate model that would turn if anything ran.
  json lostNpc = Npc("Lost", {100, 0, 0}, {{"footSteps", {"sounds/step.wav"}}, {"objectWithAnims", "Lost/Model"}});
  // objectWithAnims above names this child by its scene path, "Lost/Model", so the child must
  // carry exactly that name. Having a model apart from the body is what would call for the model
  // yaw routine.
  lostNpc["children"] = {{{"name", "Model"}}};
  StartRange({lostNpc});
  const auto warned = [&] { return logs().Count(npc::kNoNavMeshMessage) > 0; };
  ASSERT_TRUE(RunUntil(warned, 30));
  // 0.1 s of waiting and one more frame to find the mesh.
  EXPECT_NEAR(Now(), 0.1f + 1 / 60.0f, 1.5f / 60.0f);

  // Two more seconds at 60 frames a second, so that a second warning or a routine that starts late
  // has time to show.
  RunFrames(120);
  EXPECT_EQ(logs().Count(npc::kNoNavMeshMessage), 1u);
  const npc::AI& lost = Ai("Lost");
  EXPECT_EQ(RunningRoutines(lost), 0u) << "no footsteps, no model yaw, no behaviour loop";
  // Still 0, so the spawn routine gave up before it recorded a spawn.
  EXPECT_FLOAT_EQ(lost.spawnTime, 0);
  EXPECT_EQ(AnimState("Lost"), npc::kAnimIdle);
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(Registry().IsRegistered(lost)) << "an inert NPC can still be targeted";
}

// The scene gives the hunter faction 1 and a reach of 30 on purpose: huntPlayer has to override
// both, and the checks for 2 and 2048 would prove little if the scene already held those values.
TEST_F(AgentTest, AHunterJoinsFactionTwoWithTheWholeLevelInReachAndThePlayerAsTarget) {
  StartRange({Npc("Hunter", {5, 0, 5}, {{"huntPlayer", true}, {"factionNum", 1}, {"attackRange", 30}})},
             {-6, 0, -12});
  RunUntilSpawned({"Hunter"});
  const npc::AI& hunter = Ai("Hunter");
  EXPECT_EQ(hunter.factionNum, 2);
  EXPECT_FLOAT_EQ(hunter.attackRange, 2048);
  EXPECT_EQ(hunter.target.get(), &Player());
  EXPECT_FLOAT_EQ(hunter.targetEyeHeight, kPlayerAimHeight);
  // The remembered point is the player's aim point, 0.5 m above its position, while the agent's
  // destination further down is the spot on the ground, at y = 0.
  EXPECT_VEC_NEAR(hunter.lastVisibleTargetPosition, Vec3(-6, 0.5f, -12), 1e-5f);
  // It runs at the player.
  EXPECT_EQ(AnimState("Hunter"), npc::kAnimRun);
  EXPECT_TRUE(Agent("Hunter").hasPath());
  EXPECT_VEC_NEAR(Agent("Hunter").destination(), Vec3(-6, 0, -12), 0.3f);
}

// The two waypoint numbers count differently: firstWaypoint starts at 1, as in the scene data, and
// expectedWaypoint at 0, as in the points vector. So 1 leads to P0, 3 to P2, and 4 is past the end
// of a route of three.
struct FirstWaypointCase {
  int firstWaypoint;
  bool standWatch;
  int expectedWaypoint;  // -1: no patrol, it stands watch at home
};

class FirstWaypointTest : public NpcRangeTest, public ::testing::WithParamInterface<FirstWaypointCase> {};

// Builds a three-point route, lets the guard spawn, and then checks either the watch at home or
// the patrol's first leg. A patrol also moves the guard's home to its first waypoint.
TEST_P(FirstWaypointTest, StartsThePatrolAtThatWaypointAndMakesItHome) {
  const FirstWaypointCase& c = GetParam();
  const std::vector<Vec3> points{{-8, 0, 6}, {0, 0, 10}, {8, 0, 6}};
  json route = {{"name", "Route"}, {"components", {{{"type", "WaypointGroup"}}}}, {"children", json::array()}};
  for (size_t i = 0; i < points.size(); ++i) {
    route["children"].push_back({{"name", "P" + std::to_string(i)}, {"position", {points[i].x, points[i].y, points[i].z}}});
  }
  // speedAmt starts at 0.5 so that the later check against runSpeed shows the patrol raised it.
  // With walkOnPatrol false the guard is to run its route.
  StartRange({route, Npc("Guard", {0, 0, 0},
                         {{"waypointGroup", "Route"}, {"firstWaypoint", c.firstWaypoint}, {"standWatch", c.standWatch},
                          {"speedAmt", 0.5}, {"walkOnPatrol", false}})});
  RunUntilSpawned({"Guard"});
  const npc::AI& guard = Ai("Guard");
  if (c.expectedWaypoint < 0) {
    // It keeps watch where it stands (on the mesh, a little above the floor).
    EXPECT_FALSE(guard.curWayPoint);
    EXPECT_VEC_NEAR(guard.startPosition, Vec3(0, 0, 0), 0.15f);
    EXPECT_VEC_NEAR(Agent("Guard").destination(), guard.startPosition, 0.15f);
    return;
  }
  // Reached only with an index of 0 or more. The -1 rows have returned above; cast to size_t, -1
  // would index far outside the vector.
  const Vec3 expected = points[static_cast<size_t>(c.expectedWaypoint)];
  EXPECT_EQ(guard.curWayPoint.get(), &Object("Route/P" + std::to_string(c.expectedWaypoint)));
  // Home is the waypoint's own position, hence the tight tolerance. The agent's destination is
  // allowed 0.3 m, as it has to lie on the mesh.
  EXPECT_VEC_NEAR(guard.startPosition, expected, 1e-5f);
  EXPECT_FLOAT_EQ(guard.speedAmt, guard.runSpeed);
  EXPECT_VEC_NEAR(Agent("Guard").destination(), expected, 0.3f);
  EXPECT_EQ(AnimState("Guard"), npc::kAnimRun);
}

// The last row pairs a waypoint that exists with standWatch, which shows that standing watch wins
// over a valid route.
INSTANTIATE_TEST_SUITE_P(Choices, FirstWaypointTest,
                         ::testing::Values(FirstWaypointCase{1, false, 0}, FirstWaypointCase{3, false, 2},
                                           FirstWaypointCase{4, false, -1},  // no such waypoint
                                           FirstWaypointCase{1, true, -1}));

// ---- Movement and animation pace --------------------------------------------------------------

TEST_F(AgentTest, TravelToAReachablePointRunsWithTheRunningStepPaceAtOnce) {
  // The two step times differ, so stepInterval alone tells which pace was chosen.
  StartRange({Npc("Runner", {0, 0, 0}, {{"runStepTime", 0.4}, {"walkStepTime", 0.9}})});
  RunUntilSpawned({"Runner"});
  npc::AI& runner = Ai("Runner");
  // TravelToPoint takes its pace from speedAmt, so this has to be set before the call.
  runner.speedAmt = runner.runSpeed;
  runner.TravelToPoint({10, 0, 10});
  // No frame runs between the call and these checks: animation, step pace, path and agent speed
  // must all be set inside TravelToPoint itself, not by a later pass of a routine.
  EXPECT_EQ(AnimState("Runner"), npc::kAnimRun);
  EXPECT_FLOAT_EQ(runner.stepInterval, 0.4f);
  EXPECT_TRUE(Agent("Runner").hasPath());
  EXPECT_FALSE(Agent("Runner").isStopped);
  EXPECT_FLOAT_EQ(Agent("Runner").speed, runner.runSpeed);
}

// A shot roots the NPC: while attackFinished is false, TravelToPoint must return without touching
// the agent, the animation or the step pace.
TEST_F(AgentTest, TravelIsIgnoredWhileAShotRuns) {
  StartRange({Npc("Shooter", {0, 0, 0})});
  RunUntilSpawned({"Shooter"});
  npc::AI& shooter = Ai("Shooter");
  engine::NavAgent& feet = Agent("Shooter");
  // The agent is stopped and its speed zeroed first, so that a travel order getting through would
  // show as isStopped turning false or the speed becoming 6.
  feet.Stop();
  feet.speed = 0;
  const Vec3 before = feet.destination();
  const bool hadPath = feet.hasPath();
  const int animBefore = AnimState("Shooter");
  const float stepBefore = shooter.stepInterval;

  // Clearing the flag by hand stands in for a running shot. Starting the real routine would change
  // the animation as well and blur the comparison.
  shooter.attackFinished = false;
  shooter.speedAmt = 6;
  shooter.TravelToPoint({12, 0, 12});
  EXPECT_VEC_NEAR(feet.destination(), before, 1e-5f);
  EXPECT_EQ(feet.hasPath(), hadPath);
  EXPECT_TRUE(feet.isStopped);
  EXPECT_FLOAT_EQ(feet.speed, 0);
  EXPECT_EQ(AnimState("Shooter"), animBefore);
  EXPECT_FLOAT_EQ(shooter.stepInterval, stepBefore);
}

struct SetSpeedCase {
  const char* name;
  float speed;
  bool withPath;
  bool shotRunning;      // attackFinished false
  bool firedRecently;    // attackTime later than now
  int expectedAnim;      // -1: left as it was
  // It is -1 in each row where the NPC stands, including those that keep the attack pose; only the
  // walking and running rows have a step time.
  float expectedStep;    // walkStepTime 0.9, runStepTime 0.4
};

class SetSpeedTest : public NpcRangeTest, public ::testing::WithParamInterface<SetSpeedCase> {};

TEST_P(SetSpeedTest, PicksTheAnimationAndStepPace) {
  const SetSpeedCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StartRange({Npc("Pacer", {0, 0, 0}, {{"walkSpeed", 1.5}, {"runStepTime", 0.4}, {"walkStepTime", 0.9}})});
  RunUntilSpawned({"Pacer"});
  npc::AI& pacer = Ai("Pacer");
  engine::NavAgent& feet = Agent("Pacer");
  if (c.withPath) {
    ASSERT_TRUE(feet.SetDestination({10, 0, 0}));
  } else {
    // The behaviour picked at spawn may already have given the agent a path, so the rows without
    // one have to clear it.
    feet.ResetPath();
    ASSERT_FALSE(feet.hasPath());
  }
  pacer.attackFinished = !c.shotRunning;
  // attackTime is the moment up to which the attack pose is held, two seconds after a fire. 1.5 s
  // ahead therefore stands for a shot half a second ago, and 0.1 s back for a hold that has run
  // out.
  pacer.attackTime = c.firedRecently ? Now() + 1.5f : Now() - 0.1f;
  // The attack pose, so that "left as it was" shows.
  Object("Pacer").GetComponent<engine::Animator>()->SetInteger(npc::kAnimStateParameter, npc::kAnimAttack);

  pacer.SetSpeed(c.speed);
  // An expectedAnim of -1 is checked against the attack pose set above. No row names that pose as
  // its own result, so seeing it means SetSpeed left the parameter alone.
  EXPECT_EQ(AnimState("Pacer"), c.expectedAnim < 0 ? npc::kAnimAttack : c.expectedAnim);
  EXPECT_FLOAT_EQ(pacer.stepInterval, c.expectedStep);
  EXPECT_TRUE(!c.withPath || feet.hasPath()) << "SetSpeed does not touch the navigation agent";
}

// Each row leaves one reason for its result. The row without a path asks for speed 6, so only the
// missing path can make it stand, and the last row has an expired attackTime, so only the
// unfinished shot can hold the pose.
INSTANTIATE_TEST_SUITE_P(
    Table, SetSpeedTest,
    ::testing::Values(SetSpeedCase{"just above walking runs", 1.51f, true, false, false, npc::kAnimRun, 0.4f},
                      SetSpeedCase{"exactly walking speed walks", 1.5f, true, false, false, npc::kAnimWalk, 0.9f},
                      SetSpeedCase{"a slow walk", 0.2f, true, false, false, npc::kAnimWalk, 0.9f},
                      SetSpeedCase{"no path stands", 6, false, false, false, npc::kAnimIdle, -1},
                      SetSpeedCase{"zero stands", 0, true, false, false, npc::kAnimIdle, -1},
                      SetSpeedCase{"2 s after a fire the pose stays", 0, true, false, true, -1, -1},
                      SetSpeedCase{"during a shot the pose stays", 0, true, true, false, -1, -1}));

// animInitialized stays set from the first call on, while animInit is true after the first call
// and false again after the second. Together they mark a single first pass.
TEST_F(AgentTest, InitializeAnimIsTrueOnlyBetweenItsFirstAndSecondCall) {
  StartRange({Npc("Fresh", {0, 0, 0})});
  RunUntilSpawned({"Fresh"});
  npc::AI& fresh = Ai("Fresh");
  // These are preconditions: had the spawn behaviour already called InitializeAnim, the table
  // below would start at the wrong row, so the test stops here instead.
  ASSERT_FALSE(fresh.animInit);
  ASSERT_FALSE(fresh.animInitialized);
  const std::vector<std::pair<bool, bool>> expected{{true, true}, {false, true}, {false, true}};
  for (const auto& [animInit, animInitialized] : expected) {
    fresh.InitializeAnim();
    EXPECT_EQ(fresh.animInit, animInit);
    EXPECT_EQ(fresh.animInitialized, animInitialized);
  }
}

// GoToPosition stores a new home, cancels a running turn and copies its second argument to
// orderedMove. The second call, with false, shows that an earlier order is cleared and not kept.
TEST_F(AgentTest, GoToPositionAndChangeFactionSetTheirFields) {
  StartRange({Npc("Ally", {0, 0, 0}), Npc("Enemy", {6, 0, 0}, {{"factionNum", 2}})});
  RunUntilSpawned({"Ally", "Enemy"});
  npc::AI& ally = Ai("Ally");
  ally.GoToPosition({4, 0, 9}, true);
  EXPECT_TRUE(ally.cancelRotate);
  EXPECT_TRUE(ally.orderedMove);
  // A tolerance of 0: the point is stored as given and not moved onto the mesh.
  EXPECT_VEC_NEAR(ally.startPosition, Vec3(4, 0, 9), 0);
  ally.GoToPosition({1, 0, 2}, false);
  EXPECT_FALSE(ally.orderedMove);

  // Target and agent are set by hand as a pair, because ChangeFaction treats them differently: it
  // drops the target but leaves TargetAIComponent. Code that runs afterwards cannot take a set
  // agent as proof of a target.
  ally.target = &Object("Enemy");
  ally.TargetAIComponent = &Ai("Enemy");
  ally.ChangeFaction(3);
  EXPECT_EQ(ally.factionNum, 3);
  EXPECT_FALSE(ally.target);
  EXPECT_EQ(ally.TargetAIComponent.get(), &Ai("Enemy")) << "the target's agent is kept";
}

// ---- Enabling -------------------------------------------------------------------------------

TEST_F(AgentTest, EnablingFindsThePlayerWeaponsAndOwnPartsAndSetsTheSightMask) {
  StartRange({Npc("Scout", {0, 0, 0}, {{"footStepVol", 0.3}, {"vocalVol", 0.8}, {"jokeFx", "sounds/step.wav"}}),
              Npc("Quiet", {4, 0, 0}, {{"jokePlaying", 7}})});
  // The test does not wait for the spawn, since what it checks is set by enabling.
  const npc::AI& scout = Ai("Scout");
  // No joke counts as playing: twice the joke's length in the past.
  const double jokeLength = runtime().service<engine::AudioService>()->Clip({"sounds/step.wav"})->Length();
  // A clip of length 0 would make the expected value 0 and show nothing of the doubling.
  ASSERT_GT(jokeLength, 0);
  EXPECT_FLOAT_EQ(scout.jokePlaying, static_cast<float>(-2 * jokeLength));
  EXPECT_FLOAT_EQ(Ai("Quiet").jokePlaying, 7) << "without a joke clip it is left alone";
  EXPECT_EQ(scout.playerObj.get(), &Player());
  EXPECT_EQ(scout.playerTransform.get(), &Player());
  EXPECT_EQ(scout.FPSWalker.get(), &Stance());
  EXPECT_EQ(scout.PlayerWeaponsComponent.get(), Object("Main Camera/Weapons").GetComponent<fps::WeaponSet>());
  EXPECT_EQ(scout.CharacterDamageComponent.get(), Object("Scout").GetComponent<npc::CharacterDamage>());
  EXPECT_TRUE(scout.NPCAttackComponent);
  // The scene names no separate model, so the NPC's own object serves as the animated one.
  EXPECT_EQ(scout.objectWithAnims.get(), &Object("Scout"));
  EXPECT_TRUE(scout.AnimatorComponent);
  ASSERT_EQ(scout.colliders.size(), 1u);
  // Layers 0, 10, 11, 13 and 20 and no others. The comparison is exact, so adding a layer to the
  // mask means changing this line too.
  EXPECT_EQ(scout.searchMask, (1u << 0) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 20));
  ASSERT_TRUE(scout.footstepsFx);
  ASSERT_TRUE(scout.vocalFx);
  EXPECT_FLOAT_EQ(scout.footstepsFx->volume, 0.3f);
  EXPECT_FLOAT_EQ(scout.vocalFx->volume, 0.8f);
  // Both sources share these settings and differ only in volume, which comes from footStepVol and
  // vocalVol.
  for (const engine::AudioSource* source : {scout.footstepsFx.get(), scout.vocalFx.get()}) {
    EXPECT_FLOAT_EQ(source->spatialBlend, 1);
    EXPECT_FLOAT_EQ(source->dopplerLevel, 0);
    EXPECT_FLOAT_EQ(source->maxDistance, 10);
    EXPECT_TRUE(source->bypassEffects && source->bypassListenerEffects && source->bypassReverbZones);
    EXPECT_FALSE(source->playOnAwake);
  }
}

TEST_F(AgentTest, ReEnablingResetsMemoryHomeAndReachAndSpawnsAgain) {
  StartRange({Npc("Sentry", {0, 0, 0}, {{"attackRange", 25}})});
  RunUntilSpawned({"Sentry"});
  npc::AI& sentry = Ai("Sentry");
  // Each value differs from the one enabling should restore, so a reset that is skipped cannot
  // pass unnoticed.
  sentry.attackedTime = 3;
  sentry.timeout = 9;
  sentry.attackRangeAmt = 150;
  const float firstSpawn = sentry.spawnTime;

  engine::SceneObject& body = Object("Sentry");
  body.SetActive(false);
  // Moved while switched off, so the new home must be read from where the body stands when it is
  // enabled again.
  body.transform().SetPosition({7, 0, 3});
  body.SetActive(true);
  EXPECT_FLOAT_EQ(sentry.attackedTime, -16);
  EXPECT_FLOAT_EQ(sentry.timeout, 0);
  EXPECT_VEC_NEAR(sentry.startPosition, Vec3(7, 0, 3), 0.15f);  // on the mesh where it stands
  EXPECT_FLOAT_EQ(sentry.attackRangeAmt, 25);
  // Enabling again sets up the pair it already has instead of piling up another.
  EXPECT_EQ(body.GetComponentsInChildren<engine::AudioSource>().size(), 2u);

  // The result is not asserted here; if the wait runs out, the next line fails with its own
  // message.
  RunUntil([&] { return sentry.spawnTime > firstSpawn; }, 30);
  EXPECT_GT(sentry.spawnTime, firstSpawn) << "the spawn routine ran again";
  EXPECT_TRUE(Agent("Sentry").isOnNavMesh());
}

TEST_F(AgentTest, FootstepsFollowTheStepPaceAndStopWhileStanding) {
  StartRange({Npc("Walker", {0, 0, 0}, {{"footSteps", {"sounds/step.wav"}}, {"walkStepTime", 0.25}})});
  RunUntilSpawned({"Walker"});
  npc::AI& walker = Ai("Walker");
  // Standing sets no step time, so the footstep routine keeps running but has nothing to play.
  walker.SetSpeed(0);  // it stands
  // A step already under way gets two frames to play before the record is cleared, or it would
  // count against the silence checked next.
  RunFrames(2);
  audio().ClearPlayed();
  RunFrames(30);
  EXPECT_TRUE(Played().empty()) << "a standing NPC plays no footsteps";

  walker.speedAmt = 1;  // walking pace
  walker.startPosition = {0, 0, 15};  // so that its watch loop keeps it walking there
  walker.TravelToPoint({0, 0, 15});
  ASSERT_FLOAT_EQ(walker.stepInterval, 0.25f);
  RunFrames(60);  // one second: four steps, the first within a frame
  EXPECT_NEAR(static_cast<double>(Played().size()), 4, 1);
}

}  // namespace
}  // namespace npc_test
