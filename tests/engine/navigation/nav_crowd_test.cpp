/*
 * Drives a NavCrowd over a small baked box level and checks what callers can observe: where agents
 * walk, when they stop, and which calls are refused. The fixture bakes the mesh and builds the
 * crowd on it anew for each test. A typical test adds an agent, sets a destination, advances time
 * with Update in 1/60 s frames, then reads position, velocity and path state through the agent's
 * id. Results that must hold at once are read before the next Update, so moving or adding one
 * changes what is tested.
 */
#include "platform/engine/navigation/nav_crowd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

using nav_test::kGoal;
using nav_test::kIslandTop;
using nav_test::kLaneEnd;
using nav_test::kLaneStart;
using nav_test::kStart;

// Frame counts below are times at this rate: 60 frames are one second.
constexpr float kFrame = 1.0f / 60.0f;

// Height is left out, so a gap between the mesh surface and a test point's y does not count as
// distance.
float Distance2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float Speed2D(const Vec3& v) { return std::hypot(v.x, v.z); }

class NavCrowdTest : public ::testing::Test {
 protected:
  // A failed bake is a fatal failure here, which makes the framework skip the test body, so no
  // test dereferences a null mesh or crowd.
  void SetUp() override {
    NavMeshResult baked = NavMesh::Bake(nav_test::BoxLevel(), {});
    ASSERT_TRUE(baked) << baked.error;
    mesh = std::move(baked.mesh);
    crowd = std::make_unique<NavCrowd>(*mesh);
  }

  // Steps frames until the agent arrives or `frames` have passed; returns the frames taken.
  int StepUntilArrived(NavAgentId id, int frames) {
    for (int frame = 1; frame <= frames; ++frame) {
      crowd->Update(kFrame);
      if (crowd->Arrived(id)) return frame;
    }
    // Callers test the result with > 0, which tells a timeout from an arrival because frames are
    // counted from 1.
    return -1;
  }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) crowd->Update(kFrame);
  }

  // Declared before the crowd and so destroyed after it: the crowd is built from a reference to
  // this mesh.
  std::unique_ptr<NavMesh> mesh;
  std::unique_ptr<NavCrowd> crowd;
};

// ---- Walking -----------------------------------------------------------------------------------

TEST_F(NavCrowdTest, WalksAroundTheWallAndStopsAtTheGoal) {
  const NavAgentId agent = crowd->AddAgent(kStart);
  ASSERT_TRUE(crowd->IsOnMesh(agent));
  ASSERT_TRUE(crowd->SetDestination(agent, kGoal));

  float widestDetour = 0;
  bool touchedWall = false;
  int frames = -1;
  for (int frame = 1; frame <= 1200 && frames < 0; ++frame) {
    crowd->Update(kFrame);
    const Vec3 p = crowd->Position(agent);
    widestDetour = std::max(widestDetour, std::fabs(p.z));
    // Being within 0.6 m of the plane x = 0 counts as a touch only while |z| < 5, so the agent may
    // cross to the other side beyond either end.
    touchedWall = touchedWall || (std::fabs(p.x) < 0.2f + 0.4f && std::fabs(p.z) < 5.0f);
    if (crowd->Arrived(agent)) frames = frame;
  }
  ASSERT_GT(frames, 0) << "never arrived; stopped at " << crowd->Position(agent).x << ", "
                       << crowd->Position(agent).z;
  // About 15.6 m around the wall's end at 3.5 m/s is about 4.5 s.
  EXPECT_GT(frames, 240);
  // 4.5 s is 270 frames. The window from 240 to 420 leaves room for speeding up and braking, yet
  // fails an agent that cuts through or dawdles.
  EXPECT_LT(frames, 420);
  EXPECT_GT(widestDetour, 5.0f) << "went around the wall's end";
  EXPECT_FALSE(touchedWall);
  // Arrival means being within 0.1 m of the goal, not exactly on it; the extra millimetre takes up
  // float rounding.
  EXPECT_LE(Distance2D(crowd->Position(agent), kGoal), 0.1f + 1e-3f);
  EXPECT_TRUE(crowd->HasPath(agent));
  EXPECT_LE(crowd->RemainingDistance(agent), 0.11f);

  const Vec3 arrivedAt = crowd->Position(agent);
  // Exactly zero, not merely small: on the frame that reports arrival the agent must already have
  // stopped.
  EXPECT_EQ(Speed2D(crowd->Velocity(agent)), 0.0f);
  Step(60);
  EXPECT_LT(glm::distance(crowd->Position(agent), arrivedAt), 1e-4f) << "stays where it stopped";
}

TEST_F(NavCrowdTest, PathIsKnownTheMomentTheDestinationIsSet) {
  const NavAgentId agent = crowd->AddAgent(kStart);
  ASSERT_TRUE(crowd->SetDestination(agent, kGoal));
  EXPECT_TRUE(crowd->HasPath(agent));
  EXPECT_FALSE(crowd->PathPending(agent));
  EXPECT_FALSE(crowd->IsPathPartial(agent));
  // Straight across would be 10 m; around the wall's end it is about 15.6 m.
  EXPECT_GT(crowd->RemainingDistance(agent), 14.8f);
  EXPECT_LT(crowd->RemainingDistance(agent), 16.5f);
  EXPECT_EQ(Distance2D(crowd->Destination(agent), kGoal), 0.0f);

  // One frame walks at most 3.5 / 60 = 0.058 m, so the first update must leave the remaining
  // distance practically unchanged.
  crowd->Update(kFrame);
  EXPECT_TRUE(crowd->HasPath(agent));
  EXPECT_GT(crowd->RemainingDistance(agent), 14.8f);

  // After a single frame the agent is still almost at its start, and the new point lies on the
  // same side of the wall, so the path is a straight 6 m.
  ASSERT_TRUE(crowd->SetDestination(agent, {-5, 0, 6}));
  EXPECT_TRUE(crowd->HasPath(agent)) << "a new destination keeps has-path";
  EXPECT_NEAR(crowd->RemainingDistance(agent), 6.0f, 0.1f);
  EXPECT_GT(StepUntilArrived(agent, 600), 0);
  EXPECT_LE(Distance2D(crowd->Position(agent), {-5, 0, 6}), 0.1f + 1e-3f);
}

// A valid goal is set first in each case, so the refusal has an old path to clear. NaN is a case
// of its own because ordered comparisons with it are false, which can slip past a range check.
TEST_F(NavCrowdTest, DestinationWithoutAPathIsRefused) {
  const struct {
    const char* name;
    Vec3 point;
  } cases[] = {
      {"far off the mesh", {100, 0, 100}},
      {"high above the floor", {5, 10, 0}},
      {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0, 0}},
  };
  for (const auto& c : cases) {
    const NavAgentId agent = crowd->AddAgent(kStart);
    ASSERT_TRUE(crowd->SetDestination(agent, kGoal)) << c.name;
    EXPECT_FALSE(crowd->SetDestination(agent, c.point)) << c.name;
    EXPECT_FALSE(crowd->HasPath(agent)) << c.name << ": the old path is dropped too";
    EXPECT_EQ(crowd->RemainingDistance(agent), 0.0f) << c.name;
    Step(60);
    EXPECT_LT(Distance2D(crowd->Position(agent), kStart), 0.5f) << c.name << ": stays put";
    // The next case adds its agent at the same spot, where this one would be in its way.
    crowd->RemoveAgent(agent);
  }
}

TEST_F(NavCrowdTest, UnreachableIslandGivesAPartialPathToItsFoot) {
  const NavAgentId agent = crowd->AddAgent(kLaneStart);
  // A goal that cannot be reached still returns true; callers must ask IsPathPartial to learn that
  // the path stops short.
  ASSERT_TRUE(crowd->SetDestination(agent, kIslandTop));
  EXPECT_TRUE(crowd->HasPath(agent));
  EXPECT_TRUE(crowd->IsPathPartial(agent));
  // The floor's mesh ends 0.6 m (the radius in whole cells) short of the 1.5 m half-block.
  const Vec3 foot = crowd->Destination(agent);
  EXPECT_NEAR(foot.y, 0, 0.15f);
  // Destination reports the end of the partial path, not the requested point. The expected gap is
  // 1.5 + 0.6 = 2.1 m, with slack on both sides.
  EXPECT_GE(Distance2D(foot, kIslandTop), 1.9f);
  EXPECT_LE(Distance2D(foot, kIslandTop), 2.5f);

  // Arrival is judged against that reachable end, otherwise an agent on a partial path would never
  // arrive.
  ASSERT_GT(StepUntilArrived(agent, 900), 0);
  EXPECT_LE(Distance2D(crowd->Position(agent), foot), 0.1f + 1e-3f);
}

// ---- Placement ----------------------------------------------------------------------------------

TEST_F(NavCrowdTest, AgentFarFromTheMeshIsInert) {
  const struct {
    const char* name;
    Vec3 position;
  } cases[] = {
      {"10 m below the floor", {-5, -10, 0}},
      {"past the floor's edge", {21, 0, 0}},
      {"10 m above the wall", {0, 12, 0}},
  };
  for (const auto& c : cases) {
    const NavAgentId agent = crowd->AddAgent(c.position);
    // A bad position still gives a live id that holds a place in the crowd; IsOnMesh is what tells
    // such an agent apart.
    ASSERT_TRUE(crowd->Contains(agent)) << c.name;
    EXPECT_FALSE(crowd->IsOnMesh(agent)) << c.name;
    EXPECT_FALSE(crowd->SetDestination(agent, kGoal)) << c.name;
    EXPECT_FALSE(crowd->HasPath(agent)) << c.name;
    Step(10);
    // Exact equality: an inert agent keeps the position it was given and is not pulled towards the
    // mesh.
    EXPECT_EQ(crowd->Position(agent), c.position) << c.name;
    EXPECT_EQ(crowd->Velocity(agent), Vec3{}) << c.name;
    EXPECT_TRUE(crowd->Warp(agent, kStart)) << c.name << ": a warp onto the mesh places it";
    EXPECT_TRUE(crowd->IsOnMesh(agent)) << c.name;
    crowd->RemoveAgent(agent);
  }
}

TEST_F(NavCrowdTest, ReEnablingPlacesTheAgentWhereItIs) {
  const NavAgentId agent = crowd->AddAgent(kLaneStart);
  ASSERT_TRUE(crowd->SetDestination(agent, kLaneEnd));
  Step(60);
  const Vec3 walkedTo = crowd->Position(agent);
  // At 8 m/s² it reaches 3.5 m/s in 0.44 s over about 0.8 m, then covers about 2 m more, so one
  // second gives roughly 2.7 m.
  ASSERT_GT(Distance2D(walkedTo, kLaneStart), 2.0f);

  crowd->SetEnabled(agent, false);
  EXPECT_FALSE(crowd->IsEnabled(agent));
  EXPECT_FALSE(crowd->IsOnMesh(agent));
  EXPECT_FALSE(crowd->HasPath(agent));
  EXPECT_FALSE(crowd->SetDestination(agent, kLaneEnd));
  EXPECT_EQ(crowd->Position(agent), walkedTo);

  crowd->SetEnabled(agent, true);
  EXPECT_TRUE(crowd->IsOnMesh(agent));
  // A tolerance replaces the exact comparison above because enabling places the agent on the mesh
  // again.
  EXPECT_LT(Distance2D(crowd->Position(agent), walkedTo), 1e-3f);
  EXPECT_FALSE(crowd->HasPath(agent)) << "a disabled agent forgot its path";
  Step(30);
  EXPECT_LT(Distance2D(crowd->Position(agent), walkedTo), 0.05f) << "no path, no walking";
}

TEST_F(NavCrowdTest, WarpMovesTheAgentAndKeepsItsDestination) {
  const NavAgentId agent = crowd->AddAgent(kLaneStart);
  ASSERT_TRUE(crowd->SetDestination(agent, kLaneEnd));
  Step(30);

  EXPECT_TRUE(crowd->Warp(agent, {-8, 0, 2}));
  EXPECT_LT(Distance2D(crowd->Position(agent), {-8, 0, 2}), 1e-3f);
  EXPECT_TRUE(crowd->HasPath(agent));
  // About 4.12 m, measured from the new spot: a path left over from before the warp would give
  // another length.
  EXPECT_NEAR(crowd->RemainingDistance(agent), std::hypot(1.0f, 4.0f), 0.05f);
  EXPECT_GT(StepUntilArrived(agent, 600), 0);
  EXPECT_LE(Distance2D(crowd->Position(agent), kLaneEnd), 0.1f + 1e-3f);

  // A failed warp is not a no-op: the agent does move to the point, but is off the mesh there and
  // loses its path.
  EXPECT_FALSE(crowd->Warp(agent, {50, 0, 50}));
  EXPECT_FALSE(crowd->IsOnMesh(agent));
  EXPECT_FALSE(crowd->HasPath(agent));
  EXPECT_EQ(crowd->Position(agent), (Vec3{50, 0, 50}));
}

// ---- Stopping and parameters ---------------------------------------------------------------------

TEST_F(NavCrowdTest, StoppedAgentKeepsItsPathAndResumesAtTheLastSpeedSet) {
  const struct {
    const char* name;
    float speedSetWhileStopped;  // < 0: none
    float expectedSpeed;
  } cases[] = {
      {"speed untouched", -1, 3.5f},
      {"speed changed while stopped", 2.0f, 2.0f},
  };
  for (const auto& c : cases) {
    const NavAgentId agent = crowd->AddAgent(kLaneStart);
    ASSERT_TRUE(crowd->SetDestination(agent, kLaneEnd)) << c.name;
    Step(40);
    ASSERT_NEAR(Speed2D(crowd->Velocity(agent)), 3.5f, 0.05f) << c.name;

    crowd->SetStopped(agent, true);
    EXPECT_EQ(crowd->Velocity(agent), Vec3{}) << c.name << ": halts at once";
    // Changing the speed of a stopped agent must not set it moving; the new value takes effect on
    // resuming.
    if (c.speedSetWhileStopped >= 0) crowd->SetSpeed(agent, c.speedSetWhileStopped);
    const Vec3 stoppedAt = crowd->Position(agent);
    // Checked after each frame, so a drift that later cancels out is caught too.
    for (int frame = 0; frame < 60; ++frame) {
      crowd->Update(kFrame);
      ASSERT_LT(glm::distance(crowd->Position(agent), stoppedAt), 1e-4f) << c.name;
    }
    EXPECT_TRUE(crowd->HasPath(agent)) << c.name;
    EXPECT_TRUE(crowd->IsStopped(agent)) << c.name;
    // Speed reports the configured top speed even while the agent stands still, so it cannot be
    // used to detect a stop.
    EXPECT_FLOAT_EQ(crowd->Speed(agent), c.expectedSpeed) << c.name;

    crowd->SetStopped(agent, false);
    float topSpeed = 0;
    int frames = -1;
    for (int frame = 1; frame <= 600 && frames < 0; ++frame) {
      crowd->Update(kFrame);
      // The peak is recorded on the way because the agent has braked again by the time it arrives.
      topSpeed = std::max(topSpeed, Speed2D(crowd->Velocity(agent)));
      if (crowd->Arrived(agent)) frames = frame;
    }
    EXPECT_GT(frames, 0) << c.name;
    EXPECT_NEAR(topSpeed, c.expectedSpeed, 0.05f) << c.name;
    EXPECT_LE(Distance2D(crowd->Position(agent), kLaneEnd), 0.1f + 1e-3f) << c.name;
    crowd->RemoveAgent(agent);
  }
}

TEST_F(NavCrowdTest, ResetPathDropsThePathAndTheAgentComesToRest) {
  const NavAgentId agent = crowd->AddAgent(kLaneStart);
  ASSERT_TRUE(crowd->SetDestination(agent, kLaneEnd));
  Step(40);
  // Unlike SetStopped, which zeroes the velocity at once, this drops the path and lets the agent
  // brake over the following frames.
  crowd->ResetPath(agent);
  EXPECT_FALSE(crowd->HasPath(agent));
  EXPECT_EQ(crowd->RemainingDistance(agent), 0.0f);
  // Braking from 3.5 m/s at 8 m/s² takes under half a second.
  Step(30);
  EXPECT_LT(Speed2D(crowd->Velocity(agent)), 1e-3f);
  EXPECT_GT(Distance2D(crowd->Position(agent), kLaneEnd), 5.0f);
}

TEST_F(NavCrowdTest, AccelerationAndSpeedSurviveOtherParameterChanges) {
  NavAgentParams params;
  params.acceleration = 1.0f;  // reaches 0.5 m/s after half a second
  const NavAgentId agent = crowd->AddAgent(kLaneStart, params);
  ASSERT_TRUE(crowd->SetDestination(agent, kLaneEnd));
  Step(30);
  EXPECT_NEAR(Speed2D(crowd->Velocity(agent)), 0.5f, 0.03f);

  crowd->SetRadius(agent, 0.3f);
  crowd->SetStoppingDistance(agent, 0.2f);
  // Had the two setters above restored the usual 8 m/s², this half second would take the agent to
  // its top speed instead of 1 m/s.
  Step(30);
  EXPECT_NEAR(Speed2D(crowd->Velocity(agent)), 1.0f, 0.03f) << "still 1 m/s²";

  crowd->SetSpeed(agent, 3.0f);
  crowd->SetAcceleration(agent, 50.0f);  // 1 -> 3 m/s in 0.04 s instead of 2 s
  Step(6);
  // Six frames are 0.1 s: enough at 50 m/s², while the old 1 m/s² would only give 1.1 m/s.
  EXPECT_NEAR(Speed2D(crowd->Velocity(agent)), 3.0f, 0.02f);
  EXPECT_FLOAT_EQ(crowd->Radius(agent), 0.3f);
  EXPECT_FLOAT_EQ(crowd->StoppingDistance(agent), 0.2f);

  // A radius above the crowd's limit is clamped, not refused. The fixture's crowd uses default
  // settings, so the default limit applies.
  crowd->SetRadius(agent, 5.0f);
  EXPECT_FLOAT_EQ(crowd->Radius(agent), NavCrowdSettings{}.maxAgentRadius);
}

TEST_F(NavCrowdTest, NonPositiveTimeStepMovesNothing) {
  const NavAgentId agent = crowd->AddAgent(kLaneStart);
  ASSERT_TRUE(crowd->SetDestination(agent, kLaneEnd));
  const Vec3 placed = crowd->Position(agent);
  // NaN is neither above zero nor at or below it, so a guard written as dt <= 0 would let it
  // through.
  for (const float dt : {0.0f, -kFrame, std::numeric_limits<float>::quiet_NaN()}) {
    for (int i = 0; i < 10; ++i) crowd->Update(dt);
    EXPECT_EQ(crowd->Position(agent), placed) << "dt " << dt;
  }
  EXPECT_EQ(crowd->Velocity(agent), Vec3{});

  Step(30);
  const Vec3 moving = crowd->Position(agent);
  ASSERT_GT(Speed2D(crowd->Velocity(agent)), 1.0f);
  // Repeated with the agent in motion, since one at rest could hide a step that still applies the
  // current velocity.
  for (const float dt : {0.0f, -kFrame, std::numeric_limits<float>::quiet_NaN()}) {
    for (int i = 0; i < 10; ++i) crowd->Update(dt);
    EXPECT_EQ(crowd->Position(agent), moving) << "dt " << dt;
  }
  EXPECT_TRUE(crowd->HasPath(agent));
}

// ---- Handles ------------------------------------------------------------------------------------

TEST_F(NavCrowdTest, RemovedAgentsHandleStaysDeadWhenItsSlotIsReused) {
  const NavAgentId first = crowd->AddAgent(kLaneStart);
  crowd->RemoveAgent(first);
  const NavAgentId second = crowd->AddAgent(kStart);
  // The test only means something if the slot is reused: the ids must then differ in something
  // other than the slot.
  ASSERT_EQ(second.slot, first.slot);
  EXPECT_NE(second, first);
  EXPECT_FALSE(crowd->Contains(first));
  EXPECT_FALSE(crowd->SetDestination(first, kGoal));
  // Calls through the dead id must do nothing; acting on the slot alone, they would stop and
  // remove the second agent.
  crowd->SetStopped(first, true);
  crowd->RemoveAgent(first);
  EXPECT_TRUE(crowd->Contains(second));
  EXPECT_FALSE(crowd->IsStopped(second));
  EXPECT_EQ(crowd->AgentCount(), 1);
  EXPECT_TRUE(crowd->SetDestination(second, kGoal));
  EXPECT_FALSE(crowd->Contains(NavAgentId{}));
}

TEST_F(NavCrowdTest, FullCrowdRefusesMoreAgents) {
  NavCrowdSettings settings;
  settings.maxAgents = 2;
  // A separate crowd on the same mesh, because the limit is passed in at construction.
  NavCrowd small(*mesh, settings);
  const NavAgentId a = small.AddAgent(kStart);
  const NavAgentId b = small.AddAgent({20, 0, 20});  // inert agents count too
  EXPECT_TRUE(a.IsValid());
  EXPECT_TRUE(b.IsValid());
  // A full crowd answers with an invalid id, so callers have to check IsValid; removing an agent
  // frees its place.
  EXPECT_FALSE(small.AddAgent(kGoal).IsValid());
  small.RemoveAgent(b);
  EXPECT_TRUE(small.AddAgent(kGoal).IsValid());
}

}  // namespace
}  // namespace engine
