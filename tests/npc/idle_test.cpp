// The watch and patrol loops, the next waypoint, the follow step, footsteps and model yaw, on
// the range. Loops are started by hand on a quieted NPC where a test looks at one pass; the
// patrol tests walk real routes on the navigation mesh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "npc/waypoint_group.h"
#include "platform/engine/physics/physics_service.h"
#include "tests/npc/npc_range.h"
#include "tests/support/math_expect.h"
#include "tests/support/transform_change_counter.h"

namespace npc_test {
namespace {

// The tests judge an NPC by its own state: the waypoint it currently heads for, the decisions in
// its trace and its public fields. That shows which branch a loop took even when the NPC has
// hardly moved.
class IdleTest : public NpcRangeTest {
 protected:
  // Points become the children P0, P1 and so on in the given order, and the tests take a point's
  // position in the list as its waypoint index. An NPC joins the route through its waypointGroup
  // field, by the name "Route".
  static json Route(const std::vector<Vec3>& points) {
    json route = {{"name", "Route"}, {"components", {{{"type", "WaypointGroup"}}}}, {"children", json::array()}};
    for (size_t i = 0; i < points.size(); ++i) {
      route["children"].push_back({{"name", "P" + std::to_string(i)}, {"position", {points[i].x, points[i].y, points[i].z}}});
    }
    return route;
  }
  // Needs an NPC with a waypoint group, because the group is dereferenced unchecked.
  int WaypointIndex(const npc::AI& npc) { return npc.waypointGroup->IndexOf(npc.curWayPoint.get()); }
  // The waypoints an NPC heads for over `seconds`, each change once.
  std::vector<int> Visits(const npc::AI& npc, float seconds) {
    // The list starts with the waypoint already being headed for, so it is never empty. An entry
    // means "set off for", not "arrived at": N entries need only N - 1 arrivals.
    std::vector<int> visits{WaypointIndex(npc)};
    const float until = Now() + seconds;
    while (Now() < until) {
      RunFrames(1);
      if (WaypointIndex(npc) != visits.back()) visits.push_back(WaypointIndex(npc));
    }
    return visits;
  }
  // Compares text, since comparing the char pointers would only compare addresses. A hit says that
  // the branch was taken at some time the trace covers, not when.
  bool Traced(const npc::AI& npc, const char* routine, const char* branch) {
    for (const npc::Decision& d : npc.trace().Decisions()) {
      if (std::string(d.routine) == routine && std::string(d.branch) == branch) return true;
    }
    return false;
  }
  // Far from the player (who stands at -20 on z), on the player's side, so nothing is fought.
  static json Calm(json fields = json::object()) {
    // Overwrites a factionNum passed in by the caller; the other fields go through unchanged.
    fields["factionNum"] = 1;
    return fields;
  }
};

// ---- The next waypoint --------------------------------------------------------------------------

struct OrderCase {
  size_t waypoints;
  std::vector<int> expected;  // the waypoints chosen one after the other, from waypoint 0
};

class WaypointOrderTest : public IdleTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(WaypointOrderTest, GoesBackAndForthNeverWrapping) {
  const OrderCase& c = GetParam();
  std::vector<Vec3> points;
  // The points lie 4 m apart on one line, for four of them at x = -10, -6, -2 and 2.
  for (size_t i = 0; i < c.waypoints; ++i) points.push_back({-10 + 4.0f * static_cast<float>(i), 0, 10});
  StartRange({Route(points), Npc("Guard", {0, 0, 0}, Calm({{"waypointGroup", "Route"}, {"standWatch", true}}))});
  RunUntilSpawned({"Guard"});
  npc::AI& guard = Ai("Guard");
  Quiet("Guard");
  std::vector<int> chosen;
  int n = 0;
  for (size_t i = 0; i < c.expected.size(); ++i) {
    // Each answer is fed back as the next starting index. The index alone does not settle the
    // choice: 1 leads to 2 on the way out and to 0 on the way back. The guard therefore has to
    // carry the direction from call to call, and one guard must serve the whole sequence.
    n = guard.waypointGroup->IndexOf(guard.PickNextWaypoint(nullptr, n));
    chosen.push_back(n);
  }
  EXPECT_EQ(chosen, c.expected);
}

// With two waypoints each one is an end of the route, so the direction turns at every pick.
INSTANTIATE_TEST_SUITE_P(Table, WaypointOrderTest,
                         ::testing::Values(OrderCase{4, {1, 2, 3, 2, 1, 0, 1}}, OrderCase{2, {1, 0, 1, 0}}));

// ---- Patrols on the mesh ---------------------------------------------------------------------

TEST_F(IdleTest, APatrolOfFourWaypointsWalksThemBackAndForth) {
  StartRange({Route({{-9, 0, 8}, {-3, 0, 8}, {3, 0, 8}, {9, 0, 8}}),
              Npc("Guard", {-9, 0, 3}, Calm({{"waypointGroup", "Route"}, {"walkSpeed", 4}}))});
  RunUntilSpawned({"Guard"});
  // The approach is 5 m and the six legs up to the seventh arrival are 6 m each, 41 m at most. At
  // speed 4 that takes about 10 s, which leaves the rest of the 14 s for the pauses at the
  // waypoints.
  const std::vector<int> visits = Visits(Ai("Guard"), 14);
  ASSERT_GE(visits.size(), 8u) << testing::PrintToString(visits);
  // Only the first eight entries are compared, because the time left over may fit in further
  // changes.
  EXPECT_EQ(std::vector<int>(visits.begin(), visits.begin() + 8), (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1}));
}

TEST_F(IdleTest, APatrolOfTwoWaypointsAlternates) {
  StartRange({Route({{-4, 0, 8}, {4, 0, 8}}), Npc("Guard", {-4, 0, 3}, Calm({{"waypointGroup", "Route"}, {"walkSpeed", 4}}))});
  RunUntilSpawned({"Guard"});
  // Five entries need four arrivals: 5 m of approach and three legs of 8 m, at most 29 m or about
  // 7 s at speed 4.
  const std::vector<int> visits = Visits(Ai("Guard"), 10);
  ASSERT_GE(visits.size(), 5u);
  EXPECT_EQ(std::vector<int>(visits.begin(), visits.begin() + 5), (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(IdleTest, AOneWaypointGroupEndsInStandingWatchThere) {
  StartRange({Route({{6, 0, 6}}), Npc("Guard", {0, 0, 0}, Calm({{"waypointGroup", "Route"}}))});
  RunUntilSpawned({"Guard"});
  npc::AI& guard = Ai("Guard");
  ASSERT_TRUE(RunUntil([&] { return Traced(guard, "Patrol", "the only waypoint: stand watch"); }, 600));
  // The waypoint's position is copied into startPosition, the home that StandWatch walks to and
  // stops at. Without it the guard would go back to where it spawned.
  EXPECT_VEC_NEAR(guard.startPosition, Vec3(6, 0, 6), 1e-5f);
  RunFrames(120);
  EXPECT_TRUE(Traced(guard, "StandWatch", "at home: stop"));
  // An NPC stops once it is within the arrival radius, not on the point itself, so the radius plus
  // a little slack is the closest that can be asked for.
  EXPECT_LT(engine::Distance(guard.transform().position(), Vec3(6, 0, 6)), guard.pickNextDestDist + 0.2f);
}

TEST_F(IdleTest, PatrolOnceStaysForGoodAtTheLastWaypointWhichBecomesHome) {
  StartRange({Route({{-6, 0, 8}, {0, 0, 8}, {6, 0, 8}}),
              Npc("Guard", {-6, 0, 3}, Calm({{"waypointGroup", "Route"}, {"patrolOnce", true}, {"walkSpeed", 4}}))});
  RunUntilSpawned({"Guard"});
  npc::AI& guard = Ai("Guard");
  const std::vector<int> visits = Visits(guard, 10);
  // The whole list is compared here, so a further change of waypoint would fail. The walk is at
  // most 17 m, a little over 4 s at speed 4; the remaining seconds show that the guard stays.
  EXPECT_EQ(visits, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(Traced(guard, "Patrol", "last waypoint of patrolOnce: stand watch"));
  EXPECT_VEC_NEAR(guard.startPosition, Vec3(6, 0, 8), 1e-5f);
  EXPECT_LT(engine::Distance(guard.transform().position(), Vec3(6, 0, 8)), guard.pickNextDestDist + 0.2f);
}

TEST_F(IdleTest, OnThePassThatReachesAWaypointItStillTravelsThereAndSetsOffAFrameAfterThePause) {
  // Standing on its first waypoint: the first patrol pass reaches it.
  StartRange({Route({{0, 0, 0}, {0, 0, 10}}), Npc("Guard", {0, 0, 0}, Calm({{"waypointGroup", "Route"}}))});
  npc::AI& guard = Ai("Guard");
  // Waits for the pass itself instead of the spawn, since the frame counts below run from that
  // pass.
  ASSERT_TRUE(RunUntil([&] { return Traced(guard, "Patrol", "waypoint reached"); }, 60));
  // Reaching the waypoint moves curWayPoint on within the same pass, but the agent keeps its old
  // destination until the next pass sends it to the new one.
  EXPECT_EQ(WaypointIndex(guard), 1);
  EXPECT_VEC_NEAR(Agent("Guard").destination(), Vec3(0, 0, 0), 0.3f);
  RunFrames(16);  // 0.27 s
  EXPECT_VEC_NEAR(Agent("Guard").destination(), Vec3(0, 0, 0), 0.3f);
  // 19 frames after the arrival is 0.32 s, just past the 0.3 s pause, so the next pass has run by
  // now.
  RunFrames(3);
  EXPECT_VEC_NEAR(Agent("Guard").destination(), Vec3(0, 0, 10), 0.3f);
}

// ---- Arrival boundaries ------------------------------------------------------------------------

TEST_F(IdleTest, ExactlyTheArrivalRadiusFromAWaypointHasNotArrived) {
  StartRange({Route({{0, 0, 5}, {0, 0, 15}}), Npc("Guard", {0, 0, 0}, Calm({{"waypointGroup", "Route"}}))});
  RunUntilSpawned({"Guard"});
  npc::AI& guard = Ai("Guard");
  // Arrival is a strict "less than": at exactly 2.5 m the guard keeps its waypoint, at 2.49 m it
  // takes the next one.
  for (const auto& [distance, arrived] : std::vector<std::pair<float, bool>>{{2.5f, false}, {2.49f, true}}) {
    Quiet("Guard");
    Pin("Guard", {0, 0, 5 - distance});
    // The cases differ by only 1 cm, so a guard pinned slightly off, in height for instance, would
    // test the wrong side of the boundary.
    ASSERT_FLOAT_EQ(engine::Distance(guard.transform().position(), Vec3(0, 0, 5)), distance);
    // The patrol that ran since the spawn, or the case before, may have changed the waypoint and
    // the direction, so both are set anew.
    guard.curWayPoint = &Object("Route/P0");
    guard.countBackwards = false;
    // StartRoutine runs the first pass before it returns, so the outcome can be read without
    // running a frame.
    guard.StartRoutine(guard.Patrol());
    EXPECT_EQ(WaypointIndex(guard), arrived ? 1 : 0) << distance << " m";
  }
}

TEST_F(IdleTest, ExactlyTheArrivalRadiusFromHomeStops) {
  StartRange({Npc("Sentry", {0, 0, 0}, Calm())});
  RunUntilSpawned({"Sentry"});
  npc::AI& sentry = Ai("Sentry");
  // Home takes the boundary the other way round from a waypoint: exactly 2.5 m already counts as
  // being there, and only beyond it does the sentry walk.
  for (const auto& [distance, walks] : std::vector<std::pair<float, bool>>{{2.5f, false}, {2.51f, true}}) {
    Quiet("Sentry");
    Pin("Sentry", {0, 0, 0});
    sentry.startPosition = {0, 0, distance};
    // Neither outcome leaves -1 behind, so the value read below must come from this pass.
    sentry.speedAmt = -1;
    sentry.StartRoutine(sentry.StandWatch());
    EXPECT_FLOAT_EQ(sentry.speedAmt, walks ? sentry.walkSpeed : 0) << distance << " m";
  }
}

// ---- Reach and the look-out --------------------------------------------------------------------

TEST_F(IdleTest, APassWithinSixSecondsAfterAHitReachesSixTimesAsFar) {
  StartRange({Npc("Sentry", {0, 0, 0}, Calm())});
  RunUntilSpawned({"Sentry"});
  npc::AI& sentry = Ai("Sentry");
  // The plain reach is 30 m; a hit less than 6 s ago makes it 6 * 30 = 180 m.
  for (const auto& [hitAgo, reach] : std::vector<std::pair<float, float>>{{5.9f, 180}, {6.1f, 30}}) {
    Quiet("Sentry");
    sentry.attackedTime = Now() - hitAgo;
    sentry.StartRoutine(sentry.StandWatch());
    EXPECT_FLOAT_EQ(sentry.attackRangeAmt, reach) << "hit " << hitAgo << " s ago";
  }
}

TEST_F(IdleTest, TheLookOutSwitchesOffCollisionsWithThePlayersCapsuleOnceItHasOne) {
  StartRange({Npc("Sentry", {0, 0, 0}, Calm())});
  RunUntilSpawned({"Sentry"});
  npc::AI& sentry = Ai("Sentry");
  Quiet("Sentry");
  auto* physics = runtime().service<engine::PhysicsService>();
  const engine::Collider& body = *Object("Sentry").GetComponent<engine::Collider>();
  const engine::Ref<engine::Collider> capsule = Stance().bodyCapsule;
  ASSERT_TRUE(capsule);
  ASSERT_TRUE(sentry.collisionState) << "the spawn's first pass did it";
  EXPECT_TRUE(physics->IsIgnoring(body, *capsule));

  // Enabled again, and the player without a capsule for a while: retried each pass.
  physics->IgnoreCollision(body, *capsule, false);
  sentry.collisionState = false;
  Stance().bodyCapsule = nullptr;
  sentry.StartRoutine(sentry.StandWatch());
  RunFrames(40);
  EXPECT_FALSE(sentry.collisionState);
  EXPECT_FALSE(physics->IsIgnoring(body, *capsule));
  Stance().bodyCapsule = capsule;
  RunFrames(20);
  EXPECT_TRUE(sentry.collisionState);
  EXPECT_TRUE(physics->IsIgnoring(body, *capsule));
}

TEST_F(IdleTest, AWatcherOrPatrollerTurnedHunterSpawnsAgainAndHunts) {
  StartRange({Route({{-6, 0, 8}, {6, 0, 8}}), Npc("Sentry", {0, 0, 0}, Calm()),
              Npc("Guard", {-6, 0, 6}, Calm({{"waypointGroup", "Route"}}))});
  RunUntilSpawned({"Sentry", "Guard"});
  for (const char* name : {"Sentry", "Guard"}) {
    npc::AI& npc = Ai(name);
    npc.huntPlayer = true;
  }
  RunFrames(60);
  for (const char* name : {"Sentry", "Guard"}) {
    SCOPED_TRACE(name);
    npc::AI& npc = Ai(name);
    EXPECT_TRUE(Traced(npc, "SpawnNPC", "hunt the player"));
    EXPECT_EQ(npc.factionNum, 2);
    EXPECT_EQ(npc.target.get(), &Player());
    EXPECT_FLOAT_EQ(npc.attackRange, 2048);
    // Footsteps and walk facing once each, the attack loop: a respawn does not start a second
    // footstep or facing routine.
    EXPECT_EQ(RunningRoutines(npc), 3u);
  }
}

TEST_F(IdleTest, WithinTwoSecondsAfterItsLastShotAnIdleNpcNeitherMovesNorStops) {
  StartRange({Npc("Sentry", {0, 0, 0}, Calm())});
  RunUntilSpawned({"Sentry"});
  npc::AI& sentry = Ai("Sentry");
  Quiet("Sentry");
  // attackTime is the moment until which movement is held back, not that of the shot: 1.5 s ahead
  // stands for a shot half a second ago. After 60 frames (1 s) the hold still applies; after 120
  // (2 s) it has ended and a pass has followed.
  sentry.attackTime = Now() + 1.5f;
  sentry.startPosition = {0, 0, 10};  // away from home: it would walk there
  sentry.speedAmt = 0.25f;
  sentry.StartRoutine(sentry.StandWatch());
  RunFrames(60);
  EXPECT_FLOAT_EQ(sentry.speedAmt, 0.25f) << "no movement step ran";
  RunFrames(60);
  EXPECT_FLOAT_EQ(sentry.speedAmt, sentry.walkSpeed);
}

TEST_F(IdleTest, ThePatrolLoopAlwaysPausesAndTheWatchLoopOnlyOneFrameWhileTheFirstPassFlagIsUp) {
  StartRange({Route({{-6, 0, 8}, {6, 0, 8}}), Npc("Guard", {-6, 0, 6}, Calm({{"waypointGroup", "Route"}})),
              Npc("Sentry", {0, 0, 0}, Calm())});
  RunUntilSpawned({"Sentry", "Guard"});
  for (const char* name : {"Sentry", "Guard"}) {
    Quiet(name);
    npc::AI& npc = Ai(name);
    npc.animInit = true;
    npc.animInitialized = true;
    // At home, the watch loop's stop step leaves the flag alone; the patrol heads for its waypoint.
    npc.startPosition = npc.transform().position();
  }
  // Both first passes run inside StartRoutine, so the reach is spoilt only after these calls;
  // spoilt earlier, it would be overwritten at once.
  Ai("Sentry").StartRoutine(Ai("Sentry").StandWatch());
  Ai("Guard").StartRoutine(Ai("Guard").Patrol());
  // Each pass recomputes the reach: a spoilt value shows whether a pass has run since.
  Ai("Sentry").attackRangeAmt = -1;
  Ai("Guard").attackRangeAmt = -1;
  // One frame is far shorter than the 0.3 s pause, so only a loop that skips the pause can have
  // restored the reach.
  RunFrames(1);
  EXPECT_FLOAT_EQ(Ai("Sentry").attackRangeAmt, 30);
  EXPECT_FLOAT_EQ(Ai("Guard").attackRangeAmt, -1) << "not before 0.3 s";
}

TEST_F(IdleTest, AfterAFightTheWatchLoopMovesAtOnceAndThePatrolLoopOnlyAfterItsPause) {
  StartRange({Route({{-6, 0, 8}, {6, 0, 8}}), Npc("Guard", {-6, 0, 3}, Calm({{"waypointGroup", "Route"}})),
              Npc("Sentry", {0, 0, 0}, Calm())});
  RunUntilSettled({"Sentry", "Guard"});  // past the attack loop's first-second wait
  for (const char* name : {"Sentry", "Guard"}) {
    Quiet(name);
    npc::AI& npc = Ai(name);
    // Heard something with nothing to fight: the look-out starts the attack loop, which ends at
    // once (no target).
    npc.heardPlayer = true;
    // A marker no movement step writes: as long as it stands, the loop has not got to its
    // movement.
    npc.speedAmt = -1;
    // Home is moved 8 m away, beyond the arrival radius, so that the watch loop has to walk. The
    // patrol goes by its waypoint instead, 5 m off.
    npc.startPosition = npc.transform().position() + Vec3(0, 0, 8);
  }
  Ai("Sentry").StartRoutine(Ai("Sentry").StandWatch());
  Ai("Guard").StartRoutine(Ai("Guard").Patrol());
  EXPECT_FALSE(Ai("Sentry").heardPlayer) << "the fight ran";
  EXPECT_FALSE(Ai("Guard").heardPlayer) << "the fight ran";
  EXPECT_FLOAT_EQ(Ai("Sentry").speedAmt, Ai("Sentry").walkSpeed) << "straight on to its movement step";
  EXPECT_FLOAT_EQ(Ai("Guard").speedAmt, -1);
  RunFrames(16);
  EXPECT_FLOAT_EQ(Ai("Guard").speedAmt, -1) << "within its 0.3 s pause";
  RunFrames(3);
  EXPECT_FLOAT_EQ(Ai("Guard").speedAmt, Ai("Guard").walkSpeed) << "a new pass, walking its patrol";
}

// ---- Following ---------------------------------------------------------------------------------

TEST_F(IdleTest, AFollowerRunsBeyondTwiceTheArrivalRadiusAndWalksOnlyTwoSecondsAfterItLastRan) {
  StartRange({Npc("Buddy", {0, 0, 0}, Calm())}, {0, 0, 6});
  RunUntilSpawned({"Buddy"});
  npc::AI& buddy = Ai("Buddy");
  Quiet("Buddy");
  Pin("Buddy", {0, 0, 0});
  buddy.followPlayer = true;
  buddy.StartRoutine(buddy.StandWatch());
  EXPECT_FLOAT_EQ(buddy.speedAmt, buddy.runSpeed) << "6 m: more than twice 2.5 m";
  // The player is moved closer before the next pass, so this stays the last time it ran.
  const float ran = buddy.lastRunTime;
  EXPECT_FLOAT_EQ(ran, Now());

  PlacePlayer({0, 0, 4});  // between once and twice the radius
  ASSERT_TRUE(RunUntil([&] { return buddy.speedAmt == buddy.walkSpeed; }, 300));
  EXPECT_GT(Now(), ran + 2);
  // The walk starts at the first pass after the 2 s, so up to one 0.3 s pause late, plus a frame
  // and a half of tolerance. If it last ran at 10 s, it walks after 12 s and before 12.325 s. This
  // also shows that passes between the two distances do not renew lastRunTime.
  EXPECT_LT(Now(), ran + 2 + 0.3f + 1.5f / 60);

  // The buddy is pinned at the origin, so the player's z is the exact distance between them.
  PlacePlayer({0, 0, 2.5f});  // exactly the radius: it stops
  RunFrames(20);
  EXPECT_FLOAT_EQ(buddy.speedAmt, 0);
}

// ---- Footsteps and model yaw -------------------------------------------------------------------

TEST_F(IdleTest, TheModelTurnsFromZeroToNinetyDegreesInHalfASecond) {
  json npc = Npc("Walker", {0, 0, 0}, Calm({{"objectWithAnims", "Walker/Model"}, {"movingYaw", 90}}));
  npc["children"] = {{{"name", "Model"}}};
  StartRange({npc});
  RunUntilSpawned({"Walker"});
  npc::AI& walker = Ai("Walker");
  walker.startPosition = {0, 0, 15};  // its watch loop walks it there
  // A step interval above zero is the sign that the NPC counts as moving, from which the turn to
  // movingYaw is timed.
  ASSERT_TRUE(RunUntil([&] { return walker.stepInterval > 0; }, 60));
  const float started = Now();
  // The exact comparison relies on the turn ending on the wanted yaw itself instead of
  // overshooting or only creeping up to it.
  ASSERT_TRUE(RunUntil([&] { return walker.yawAmt == 90; }, 60));
  EXPECT_NEAR(Now() - started, 0.5f, 1.5f / 60);
  EXPECT_NEAR(Object("Walker/Model").transform().localEulerAngles().y, 90, 1e-3f);
}

// A change fires the model's observers (its colliders re-sync): a yaw that stays put tells them
// nothing.
TEST_F(IdleTest, AModelAtItsYawTellsItsObserversNothing) {
  json npc = Npc("Watcher", {0, 0, 0}, Calm({{"objectWithAnims", "Watcher/Model"}, {"idleYaw", 90}}));
  npc["children"] = {{{"name", "Model"}}};
  StartRange({npc});
  RunUntilSpawned({"Watcher"});
  npc::AI& watcher = Ai("Watcher");
  // The turn has to be over before the counter is attached, or its own changes would be counted.
  ASSERT_TRUE(RunUntil([&] { return watcher.yawAmt == 90; }, 90));
  engine::Transform& model = Object("Watcher/Model").transform();
  const testsupport::TransformChangeCounter counter(model);
  RunFrames(30);
  EXPECT_EQ(counter.changes, 0);
  EXPECT_NEAR(model.localEulerAngles().y, 90, 1e-3f);

  // A new wanted yaw is written again at once.
  watcher.idleYaw = 0;
  // At 90 degrees in half a second, two frames turn the model by about 6 degrees, well past the 1
  // degree asked for below.
  RunFrames(2);
  EXPECT_GT(counter.changes, 0);
  EXPECT_LT(model.localEulerAngles().y, 90 - 1);
}

}  // namespace
}  // namespace npc_test
