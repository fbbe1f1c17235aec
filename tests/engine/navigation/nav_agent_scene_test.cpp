// NavAgent components in real scenes on a baked navigation mesh: what NPC code relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/engine/navigation/nav_scene.h"
#include "tests/support/math_expect.h"

namespace engine::nav_test {
namespace {

constexpr Vec3 kWest{-5, 0, 0};
constexpr Vec3 kEast{5, 0, 0};

float Distance2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavAgentScene : public NavSceneTest {
 protected:
  void StartWithNpc(const std::string& position = "[-5, 0, 0]", const std::string& fields = "") {
    WriteLevel("Walk", Npc("Npc", position, fields));
    Start("Walk");
    ASSERT_NE(navigation().mesh(), nullptr);
  }
  Vec3 NpcPosition() { return Object("Npc").transform().position(); }
};

TEST_F(NavAgentScene, WalksAroundTheWallToItsDestinationAndStops) {
  StartWithNpc();
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.isOnNavMesh());
  ASSERT_TRUE(agent.SetDestination(kEast));

  float widest = 0;
  bool crossedTheWall = false;
  const bool arrived = RunUntil(
      [&] {
        const Vec3 p = NpcPosition();
        widest = std::max(widest, std::abs(p.z));
        // The wall's footprint, grown by the agent's radius.
        if (std::abs(p.x) < 0.2f + 0.4f && std::abs(p.z) < 5.0f) crossedTheWall = true;
        return agent.hasArrived();
      },
      900);
  ASSERT_TRUE(arrived) << "stuck at " << NpcPosition().x << ", " << NpcPosition().z;
  EXPECT_FALSE(crossedTheWall);
  EXPECT_GT(widest, 5.0f) << "did not go round the wall's end";
  EXPECT_LE(Distance2D(NpcPosition(), kEast), agent.stoppingDistance + 0.05f);
  EXPECT_NEAR(NpcPosition().y, 0.0f, 0.15f);
  RunFrames(30);
  EXPECT_LE(Distance2D(NpcPosition(), kEast), agent.stoppingDistance + 0.05f) << "did not stay";
  EXPECT_LT(glm::length(agent.velocity()), 0.05f);
}

TEST_F(NavAgentScene, HasPathTheMomentADestinationIsSet) {
  StartWithNpc();
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.SetDestination({-5, 0, 7}));
  EXPECT_TRUE(agent.hasPath());
  EXPECT_FALSE(agent.pathPending());
  EXPECT_NEAR(agent.remainingDistance(), 7.0f, 0.3f);

  // A new destination, behind the wall, still in the same frame: the path stays known, and it
  // goes round the wall's end (|z| = 5), longer than the 10 m straight line.
  ASSERT_TRUE(agent.SetDestination(kEast));
  EXPECT_TRUE(agent.hasPath());
  EXPECT_GT(agent.remainingDistance(), 2 * std::hypot(5.0f, 5.0f) - 0.5f);

  // Nowhere near the mesh: refused, and the old path is gone.
  EXPECT_FALSE(agent.SetDestination({0, 0, 30}));
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavAgentScene, TimeScaleZeroFreezesTheCrowd) {
  StartWithNpc();
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.SetDestination({-5, 0, 8}));
  RunFrames(30);
  runtime().clock().SetTimeScale(0);
  RunFrames(1);  // the scale takes effect when a frame begins
  const Vec3 frozen = NpcPosition();
  RunFrames(60);
  EXPECT_VEC_NEAR(NpcPosition(), frozen, 1e-6f);
  EXPECT_TRUE(agent.hasPath());
  runtime().clock().SetTimeScale(1);
  RunFrames(30);
  EXPECT_GT(NpcPosition().z, frozen.z + 0.5f);
}

TEST_F(NavAgentScene, StoppedKeepsThePathAndResumesAtTheLastSpeedSet) {
  StartWithNpc();
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.SetDestination({-5, 0, 8}));
  RunFrames(60);
  agent.isStopped = true;
  RunFrames(1);
  const Vec3 halted = NpcPosition();
  RunFrames(60);
  EXPECT_VEC_NEAR(NpcPosition(), halted, 1e-4f);
  EXPECT_TRUE(agent.hasPath());

  agent.speed = 1.0f;  // changed while stopped, kept apart from the stop
  agent.Resume();
  RunFrames(120);
  EXPECT_NEAR(glm::length(agent.velocity()), 1.0f, 0.05f);
  EXPECT_TRUE(RunUntil([&] { return agent.hasArrived(); }, 900));
  EXPECT_LE(Distance2D(NpcPosition(), {-5, 0, 8}), agent.stoppingDistance + 0.05f);
}

TEST_F(NavAgentScene, ReEnablingPlacesTheAgentWhereTheObjectIsNow) {
  StartWithNpc();
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.SetDestination(kEast));
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.isOnNavMesh());
  Object("Npc").transform().SetPosition({-6, 0, 6});
  agent.SetEnabled(true);
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.hasPath());
  RunFrames(10);
  EXPECT_LT(Distance2D(NpcPosition(), {-6, 0, 6}), 1e-3f);

  // Switched back on 10 m beyond the floor's edge: off the mesh, and left where it is.
  agent.SetEnabled(false);
  Object("Npc").transform().SetPosition({0, 0, 20});
  agent.SetEnabled(true);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination(kEast));
  RunFrames(10);
  EXPECT_VEC_NEAR(NpcPosition(), Vec3(0, 0, 20), 1e-6f);
}

TEST_F(NavAgentScene, WrittenPositionWarpsTheAgentWhichWalksOn) {
  StartWithNpc();
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.SetDestination({-7, 0, 8}));
  RunFrames(20);
  Object("Npc").transform().SetPosition({-7, 0, -6});
  RunFrames(1);
  EXPECT_LT(Distance2D(NpcPosition(), {-7, 0, -6}), 0.2f);
  EXPECT_TRUE(agent.hasPath());
  ASSERT_TRUE(RunUntil([&] { return agent.hasArrived(); }, 900));
  EXPECT_LE(Distance2D(NpcPosition(), {-7, 0, 8}), agent.stoppingDistance + 0.05f);
}

// A standing agent leaves its transform alone between frames, so the only sign of a write by
// other code is the write itself: to the object, to a parent it hangs under, or after the agent
// came back into the crowd. Each must still warp the agent there, and it stands there after.
struct OutsideWriteCase {
  const char* name;
  bool underParent;   // the NPC hangs under "Holder", which is what gets moved
  bool rejoinFirst;   // the agent is switched off and on before the write
};

void PrintTo(const OutsideWriteCase& c, std::ostream* out) { *out << c.name; }

class OutsideWrite : public NavAgentScene, public ::testing::WithParamInterface<OutsideWriteCase> {};

TEST_P(OutsideWrite, OfAStandingAgentsObjectWarpsItThere) {
  const OutsideWriteCase& c = GetParam();
  if (c.underParent) {
    WriteLevel("Walk", R"({"name": "Holder", "position": [0, 0, 0], "children": [)" + Npc("Npc", "[-5, 0, 0]") + "]}");
    Start("Walk");
  } else {
    StartWithNpc();
  }
  const std::string path = c.underParent ? "Holder/Npc" : "Npc";
  NavAgent& agent = Agent(path);
  ASSERT_TRUE(agent.isOnNavMesh());
  RunFrames(10);  // standing: nothing left to write
  if (c.rejoinFirst) {
    agent.SetEnabled(false);
    agent.SetEnabled(true);
    RunFrames(10);
  }
  const Vec3 wanted{-6, 0, 6};
  if (c.underParent) {
    Object("Holder").transform().SetPosition(wanted - Vec3(-5, 0, 0));
  } else {
    Object(path).transform().SetPosition(wanted);
  }
  RunFrames(1);
  EXPECT_LT(Distance2D(agent.nextPosition(), wanted), 0.05f) << "the crowd's agent went along";
  RunFrames(30);
  EXPECT_LT(Distance2D(Object(path).transform().position(), wanted), 0.05f) << "and the object stays there";
  EXPECT_LT(Distance2D(agent.nextPosition(), wanted), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Scene, OutsideWrite,
                         ::testing::Values(OutsideWriteCase{"ItsOwnPosition", false, false},
                                           OutsideWriteCase{"ItsParentsPosition", true, false},
                                           OutsideWriteCase{"AfterRejoiningTheCrowd", false, true},
                                           OutsideWriteCase{"ItsParentsPositionAfterRejoining", true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Agents without a mesh -------------------------------------------------------------------

struct InertCase {
  const char* name;
  const char* objects;   // besides the NPC
  const char* settings;  // scene settings
  const char* npcAt;
};

void PrintTo(const InertCase& c, std::ostream* out) { *out << c.name; }


class InertAgent : public NavSceneTest, public ::testing::WithParamInterface<InertCase> {};

TEST_P(InertAgent, IsOffTheMeshAndLeavesItsObjectAlone) {
  const InertCase& c = GetParam();
  WriteScene("Inert", std::string("{\"objects\": [") + c.objects + Npc("Npc", c.npcAt) + "], \"settings\": " +
                          c.settings + "}");
  Start("Inert");
  NavAgent& agent = Agent("Npc");
  const Vec3 start = Object("Npc").transform().position();
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
  EXPECT_FALSE(agent.hasPath());
  RunFrames(30);
  EXPECT_VEC_NEAR(Object("Npc").transform().position(), start, 1e-6f);
  EXPECT_VEC_NEAR(agent.velocity(), Vec3(0, 0, 0), 1e-6f);
}

const InertCase kInertCases[] = {
    {"TenMetresFromTheMesh",
     R"({"name": "Floor", "position": [0, -0.25, 0], "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]},)",
     R"({"navigation": {}})", "[0, 0, 20]"},
    {"SceneWithoutNavigation",
     R"({"name": "Floor", "position": [0, -0.25, 0], "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]},)",
     "{}", "[0, 0, 0]"},
    {"NoStaticColliders",
     R"({"name": "Floor", "position": [0, -0.25, 0], "components": [{"type": "BoxCollider", "size": [20, 0.5, 20]}]},)",
     R"({"navigation": {}})", "[0, 0, 0]"},
};

INSTANTIATE_TEST_SUITE_P(Scene, InertAgent, ::testing::ValuesIn(kInertCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NavSceneTest, NavigationSettingsWithoutLevelGeometryAreReported) {
  WriteScene("Empty", R"({"objects": [], "settings": {"navigation": {}}})");
  Start("Empty");
  EXPECT_EQ(navigation().mesh(), nullptr);
  EXPECT_TRUE(logs().Contains("scene 'Empty' has navigation settings but no static colliders"));
}

// ---- Across scene loads ----------------------------------------------------------------------

TEST_F(NavSceneTest, AgentKeptAcrossLoadsJoinsTheNextScenesCrowd) {
  WriteLevel("First", Npc("Npc", "[-5, 0, 0]"));
  // The second level has only a floor, so the direct line east is open.
  WriteScene("Second", std::string(R"({"objects": [{"name": "Floor", "position": [0, -0.25, 0],
      "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "isStatic": true}]}], "settings": )") +
                           kAgentSettings + "}");
  WriteScene("Menu", R"({"objects": []})");
  Start("First");
  runtime().DontDestroyOnLoad(Object("Npc"));
  NavAgent& agent = Agent("Npc");
  ASSERT_TRUE(agent.SetDestination(kEast));

  Start("Second");
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.hasPath());  // the old mesh's path went with it
  ASSERT_TRUE(agent.SetDestination(kEast));
  EXPECT_NEAR(agent.remainingDistance(), 10.0f, 0.3f);
  EXPECT_TRUE(RunUntil([&] { return agent.hasArrived(); }, 600));

  Start("Menu");
  EXPECT_EQ(navigation().crowd(), nullptr);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination(kWest));
}

}  // namespace
}  // namespace engine::nav_test
