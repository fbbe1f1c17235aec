// A walking NPC faces where it walks: its body turns towards its agent's velocity at a finite
// rate, whatever way it stood, so a patroller coming straight at the player sees him in time.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "npc/waypoint_group.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

class WalkFacingTest : public NpcRangeTest {
 protected:
  static json Route(const std::vector<Vec3>& points) {
    json route = {{"name", "Route"}, {"components", {{{"type", "WaypointGroup"}}}}, {"children", json::array()}};
    for (size_t i = 0; i < points.size(); ++i) {
      route["children"].push_back({{"name", "P" + std::to_string(i)}, {"position", {points[i].x, points[i].y, points[i].z}}});
    }
    return route;
  }
  // Degrees between the body's facing and the agent's horizontal velocity.
  float FacingOffVelocity(const std::string& npc) {
    const Vec3 velocity = Agent(npc).velocity();
    const Vec3 forward = Object(npc).transform().forward();
    const float dot = forward.x * velocity.x + forward.z * velocity.z;
    const float cross = forward.x * velocity.z - forward.z * velocity.x;
    return std::abs(glm::degrees(std::atan2(cross, dot)));
  }
  float HorizontalSpeed(const std::string& npc) {
    const Vec3 v = Agent(npc).velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
  }
};

class WalkFacingFromYawTest : public WalkFacingTest, public ::testing::WithParamInterface<float> {};

TEST_P(WalkFacingFromYawTest, AfterASecondOfWalkingStraightTheBodyFacesItsVelocity) {
  // A patrol along +x, from a body standing at GetParam() degrees of yaw.
  StartRange({Route({{-20, 0, 10}, {20, 0, 10}}),
              Npc("Walker", {-20, 0, 10}, {{"factionNum", 1}, {"waypointGroup", "Route"}}, GetParam())});
  RunUntilSpawned({"Walker"});
  ASSERT_TRUE(RunUntil([&] { return HorizontalSpeed("Walker") > 0.5f; }, 120)) << "the patroller never set off";
  RunFrames(60);
  ASSERT_GT(HorizontalSpeed("Walker"), 0.5f) << "no longer walking";
  EXPECT_LT(FacingOffVelocity("Walker"), 20) << "the body stays at its old yaw while it walks";
}

INSTANTIATE_TEST_SUITE_P(Table, WalkFacingFromYawTest, ::testing::Values(0.0f, 90.0f, 180.0f, 270.0f));

TEST_F(WalkFacingTest, TheTurnTakesTimeAtTheSetRate) {
  // Walking along +x from a body facing -x: half a turn at 90 degrees a second.
  StartRange({Route({{-20, 0, 10}, {20, 0, 10}}),
              Npc("Walker", {-20, 0, 10}, {{"factionNum", 1}, {"waypointGroup", "Route"}, {"walkTurnSpeed", 90}}, 270)});
  RunUntilSpawned({"Walker"});
  ASSERT_TRUE(RunUntil([&] { return HorizontalSpeed("Walker") > 0.5f; }, 120));
  RunFrames(30);
  EXPECT_GT(FacingOffVelocity("Walker"), 90) << "half a second at 90 degrees a second turns 45 degrees, not all the way";
  RunFrames(120);
  EXPECT_LT(FacingOffVelocity("Walker"), 5);
}

TEST_F(WalkFacingTest, DuringATurnTheBodyIsTheTurnsEvenOnceTheAgentWalksAgain) {
  StartRange({Route({{-20, 0, 10}, {20, 0, 10}}),
              Npc("Walker", {-20, 0, 10}, {{"factionNum", 1}, {"waypointGroup", "Route"}})});
  RunUntilSpawned({"Walker"});
  ASSERT_TRUE(RunUntil([&] { return HorizontalSpeed("Walker") > 0.5f; }, 120));
  RunFrames(60);
  // A turn to a point off to the side (+z) stops the agent; the patrol's next pass sets it
  // walking along +x again while the turn still runs.
  npc::AI& walker = Ai("Walker");
  const Vec3 side = Object("Walker").transform().position() + Vec3{1, 0, 10};
  walker.StartTurn(side, 10, 2, false);
  ASSERT_TRUE(RunUntil([&] { return walker.turning && HorizontalSpeed("Walker") > 0.5f; }, 60))
      << "the agent never walked again during the turn";
  RunFrames(20);
  ASSERT_TRUE(walker.turning);
  const Vec3 forward = Object("Walker").transform().forward();
  EXPECT_GT(forward.z, 0.95f) << "the walk's facing fought the turn";
}

TEST_F(WalkFacingTest, APatrollerWalkingStraightAtAnUnalertedPlayerNoticesHimBeforeTenMetres) {
  // The patrol comes down the range at the player, who stands still in the open, from a body
  // that set off facing away from him.
  StartRange({Route({{0, 0, 25}, {1.5f, 0, -28}}),
              Npc("Patroller", {0, 0, 25}, {{"factionNum", 2}, {"waypointGroup", "Route"}, {"walkSpeed", 3}})},
             {0, 0, -20});
  RunUntilSpawned({"Patroller"});
  npc::AI& patroller = Ai("Patroller");
  auto noticed = [&] {
    for (const npc::Decision& d : patroller.trace().Decisions()) {
      if (std::string(d.routine) == "Patrol" && std::string(d.branch) == "attack") return true;
    }
    return false;
  };
  ASSERT_TRUE(RunUntil(noticed, 60 * 30)) << "the patroller walked on without noticing the player";
  const float distance = engine::Distance(Object("Patroller").transform().position(), Player().transform().position());
  EXPECT_GT(distance, 10) << "it noticed the player only " << distance << " m away";
}

}  // namespace
}  // namespace npc_test
