// Static colliders under objects inactive in the scene file join the navigation mesh in the
// frame their subtree is activated, and leave it when it is deactivated; agents walking at the
// time are carried over to the new mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/navigation/nav_scene.h"

namespace engine::nav_test {
namespace {

constexpr Vec3 kGoal{6, 0, 0};
constexpr float kAgentRadius = 0.4f;

// A bare 20 x 20 m floor and two dormant subtrees, each with one wall, 0.4 m thick and 6 m long,
// across the straight line from the agent's start (-6, 0, 0) to kGoal: "West" at x = -3, "East" at x = 3.
//
//        z
//        ^  West    East
//        |   ||      ||
//   x ---+---||------||---> x
//  start     ||      ||     goal
std::string DormantWalls() {
  return R"({"objects": [
    {"name": "Floor", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]},
    {"name": "West", "active": false, "children": [
      {"name": "Wall", "position": [-3, 1, 0],
       "components": [{"type": "BoxCollider", "size": [0.4, 2, 6], "isStatic": true}]}]},
    {"name": "East", "active": false, "children": [
      {"name": "Wall", "position": [3, 1, 0],
       "components": [{"type": "BoxCollider", "size": [0.4, 2, 6], "isStatic": true}]}]},
    {"name": "Npc", "position": [-6, 0, 0], "components": [{"type": "NavAgent", "radius": 0.4, "height": 1.8}]}],
   "settings": )" + std::string(kAgentSettings) + "}";
}

// Where a wall stands, grown by the agent's radius: the agent's centre inside it walks through it.
bool InsideWall(const Vec3& p, float wallX) {
  return std::abs(p.x - wallX) < 0.2f + kAgentRadius && std::abs(p.z) < 3.0f;
}

struct Walk {
  bool arrived = false;
  bool enteredWest = false;
  bool enteredEast = false;
};

class NavDormantParts : public NavSceneTest {
 protected:
  void SetUp() override {
    NavSceneTest::SetUp();
    WriteScene("Field", DormantWalls());
    Start("Field");
    ASSERT_NE(navigation().mesh(), nullptr);
  }

  // A root of the scene, active or not.
  SceneObject& Root(const std::string& name) {
    for (SceneObject* root : runtime().activeScene()->roots) {
      if (root->name() == name) return *root;
    }
    throw std::runtime_error("no root '" + name + "'");
  }

  Walk WalkToGoal() {
    Walk walk;
    NavAgent& agent = Agent("Npc");
    walk.arrived = RunUntil(
        [&] {
          const Vec3 p = Object("Npc").transform().position();
          walk.enteredWest = walk.enteredWest || InsideWall(p, -3);
          walk.enteredEast = walk.enteredEast || InsideWall(p, 3);
          return agent.hasArrived();
        },
        900);
    return walk;
  }
};

struct ActiveCase {
  const char* name;
  bool west;
  bool east;
};

class NavDormantPartsByActive : public NavDormantParts, public testing::WithParamInterface<ActiveCase> {};

TEST_P(NavDormantPartsByActive, PathBendsAroundActiveWallsAndCrossesWhereDormantOnesStand) {
  const ActiveCase& active = GetParam();
  NavAgent& agent = Agent("Npc");
  // Already walking on the bare floor when the walls appear.
  ASSERT_TRUE(agent.SetDestination(kGoal));
  RunFrames(1);

  Root("West").SetActive(active.west);
  Root("East").SetActive(active.east);
  RunFrames(1);
  std::vector<std::string> expected;
  if (active.west) expected.push_back("West");
  if (active.east) expected.push_back("East");
  EXPECT_EQ(navigation().report().activeParts, expected) << "the mesh did not follow within the frame";
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(agent.hasPath()) << "the walk was not carried over to the new mesh";

  const Walk walk = WalkToGoal();
  const Vec3 at = Object("Npc").transform().position();
  ASSERT_TRUE(walk.arrived) << "stuck at " << at.x << ", " << at.z;
  EXPECT_EQ(walk.enteredWest, !active.west) << "West wall";
  EXPECT_EQ(walk.enteredEast, !active.east) << "East wall";
}

INSTANTIATE_TEST_SUITE_P(Walls, NavDormantPartsByActive,
                         testing::Values(ActiveCase{"West", true, false}, ActiveCase{"East", false, true},
                                         ActiveCase{"Both", true, true}, ActiveCase{"Neither", false, false}),
                         [](const testing::TestParamInfo<ActiveCase>& row) { return std::string(row.param.name); });

TEST_F(NavDormantParts, EachDormantSubtreeHasItsMeshPreparedByTheLoad) {
  // Swapping to a prepared mesh needs no bake during the frame.
  Root("East").SetActive(true);
  RunFrames(1);
  EXPECT_FALSE(logs().Contains("during the frame"));
  EXPECT_EQ(navigation().report().meshSwitches, 1);

  // Two at once are not prepared: made on the spot, said so, and kept for next time.
  Root("West").SetActive(true);
  RunFrames(1);
  EXPECT_TRUE(logs().Contains("mesh with 'West', 'East' active baked during the frame"));
  Root("West").SetActive(false);
  RunFrames(1);
  Root("West").SetActive(true);
  RunFrames(1);
  EXPECT_EQ(navigation().report().meshSwitches, 4);
  EXPECT_EQ(navigation().report().activeParts, (std::vector<std::string>{"West", "East"}));
}

TEST_F(NavDormantParts, TheLoadLogCountsItsBakesAndTimesTheWholePreparation) {
  // The first load baked the mesh without walls and one with each: three bakes, side by side,
  // and one wall time for them all rather than the sum of theirs.
  EXPECT_TRUE(logs().Contains("dormant subtrees of scene 'Field' ready (0 read from the cache, 3 bakes; "))
      << testing::PrintToString(logs().Lines());
  EXPECT_TRUE(logs().Contains(" ms to prepare them all)"));
  EXPECT_FALSE(logs().Contains("of work"));
  // Loaded again, every mesh comes from the cache.
  logs().Clear();
  Restart();
  WriteScene("Field", DormantWalls());
  Start("Field");
  EXPECT_TRUE(logs().Contains("dormant subtrees of scene 'Field' ready (2 read from the cache, 0 bakes; "))
      << testing::PrintToString(logs().Lines());
}

TEST_F(NavDormantParts, DeactivatedWallLeavesTheMesh) {
  Root("East").SetActive(true);
  RunFrames(1);
  Root("East").SetActive(false);
  RunFrames(1);
  EXPECT_TRUE(navigation().report().activeParts.empty());
  ASSERT_TRUE(Agent("Npc").SetDestination(kGoal));
  const Walk walk = WalkToGoal();
  ASSERT_TRUE(walk.arrived);
  EXPECT_TRUE(walk.enteredEast) << "walked round a wall that is gone";
}

// A dormant subtree may bring its own ground and its own agents: they are on the mesh by the end
// of the frame that activates it, which is when NPC code first looks.
TEST_F(NavDormantParts, AgentsOfAnActivatedSubtreeStandOnItsGroundThatFrame) {
  WriteScene("Annex", R"({"objects": [
    {"name": "Floor", "position": [0, -0.25, 0],
     "components": [{"type": "BoxCollider", "size": [10, 0.5, 10], "isStatic": true}]},
    {"name": "Annex", "active": false, "children": [
      {"name": "Ground", "position": [30, -0.25, 0],
       "components": [{"type": "BoxCollider", "size": [10, 0.5, 10], "isStatic": true}]},
      {"name": "Guard", "position": [30, 0, 0], "components": [{"type": "NavAgent", "radius": 0.4, "height": 1.8}]}]}],
   "settings": )" + std::string(kAgentSettings) + "}");
  Start("Annex");
  Root("Annex").SetActive(true);
  RunFrames(1);
  NavAgent& guard = Agent("Annex/Guard");
  EXPECT_TRUE(guard.isOnNavMesh());
  EXPECT_TRUE(guard.SetDestination({32, 0, 2}));
}

}  // namespace
}  // namespace engine::nav_test
