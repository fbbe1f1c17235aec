// The gameplay scene's navigation mesh is the one of the layout the level start activates: a
// walker sent across a cover wall of the chosen level goes round it, and walks straight through
// where that wall stands when another level is played.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/navigation/nav_agent.h"
#include "platform/engine/navigation/navigation_service.h"
#include "tests/game/mission_fixture.h"

namespace {

using engine::Vec3;
using gametest::MissionTest;

constexpr float kWalkerRadius = 0.4f;   // the NPC agents'
constexpr float kCoverHalfLength = 3.0f;  // the layouts' cover walls: 6 x 2.2 x 0.6 m
constexpr float kCoverHalfThickness = 0.3f;
constexpr float kApproach = 4.0f;       // m in front of and behind the wall
// The mesh's edge is cut on 0.2 m cells, so a walker rounding a wall end may come a cell closer
// than its radius; closer than that it is walking into the wall.
constexpr float kCellSize = 0.2f;

// Cover01 of level 0 and of level 1 stand apart, with nothing of the other layout near either.
constexpr const char* kWallOfLevel[] = {"Levels/Level00/Cover01", "Levels/Level01/Cover01"};

struct CrossingCase {
  int playedLevel;
  int wallOfLevel;  // whose wall the walker is sent across
};

class MissionNavigationTest : public MissionTest, public testing::WithParamInterface<CrossingCase> {
 protected:
  // The pose of a layout's wall, read from the scene whether its layout is active or not.
  struct Pose {
    Vec3 position;
    engine::Quat rotation;
  };
  Pose WallPose(const std::string& path) {
    engine::SceneObject* found = nullptr;
    for (engine::SceneObject* root : runtime().activeScene()->roots) {
      if (path.rfind(root->name() + "/", 0) == 0) {
        engine::Transform* child = root->transform().Find(path.substr(root->name().size() + 1));
        if (child) found = &child->object();
      }
    }
    if (!found) throw std::runtime_error("no wall '" + path + "'");
    return {found->transform().position(), found->transform().rotation()};
  }

  // Inside the wall's footprint grown by the walker's radius, less a cell.
  static bool Inside(const Pose& wall, const Vec3& point) {
    const Vec3 local = glm::inverse(wall.rotation) * (point - wall.position);
    const float margin = kWalkerRadius - kCellSize;
    return std::abs(local.x) < kCoverHalfLength + margin && std::abs(local.z) < kCoverHalfThickness + margin;
  }
};

TEST_P(MissionNavigationTest, WalkerGoesRoundTheChosenLevelsWallsOnly) {
  const CrossingCase& crossing = GetParam();
  StartMission(crossing.playedLevel);
  engine::NavigationService& navigation = *runtime().service<engine::NavigationService>();
  ASSERT_NE(navigation.mesh(), nullptr);

  // A walker at the NPC agents' size on the near side of the wall, sent straight across it.
  const Pose wall = WallPose(kWallOfLevel[crossing.wallOfLevel]);
  const Vec3 across = wall.rotation * Vec3(0, 0, 1);
  const Vec3 start = wall.position - across * kApproach;
  const Vec3 goal = wall.position + across * kApproach;
  engine::SceneObject* walker = runtime().CreateObject("Walker");
  walker->transform().SetPosition({start.x, 0, start.z});
  auto* feet = walker->AddComponent<engine::NavAgent>();
  feet->radius = kWalkerRadius;
  feet->height = 1.8f;
  ASSERT_TRUE(feet->isOnNavMesh());
  ASSERT_TRUE(feet->SetDestination({goal.x, 0, goal.z}));

  bool enteredTheWall = false;
  const bool arrived = RunUntil(
      [&] {
        enteredTheWall = enteredTheWall || Inside(wall, walker->transform().position());
        return feet->hasArrived();
      },
      1200);
  const Vec3 at = walker->transform().position();
  ASSERT_TRUE(arrived) << "stuck at " << at.x << ", " << at.z;
  if (crossing.wallOfLevel == crossing.playedLevel) {
    EXPECT_FALSE(enteredTheWall) << "walked through a wall of the level being played";
  } else {
    EXPECT_TRUE(enteredTheWall) << "went round a wall of a layout that is not active";
  }
}

INSTANTIATE_TEST_SUITE_P(LevelsZeroAndOne, MissionNavigationTest,
                         testing::Values(CrossingCase{0, 0}, CrossingCase{0, 1}, CrossingCase{1, 1},
                                         CrossingCase{1, 0}),
                         [](const testing::TestParamInfo<CrossingCase>& row) {
                           return "Level" + std::to_string(row.param.playedLevel) + "WallOfLevel" +
                                  std::to_string(row.param.wallOfLevel);
                         });

// The level start activates the layout before the first frame's update hooks are over; the mesh
// of that layout is in use by the end of that frame, when NPC code may look for it.
TEST_F(MissionTest, TheChosenLayoutsMeshIsInUseAfterTheFirstFrame) {
  StartMission(7);
  const engine::SceneNavReport& report = runtime().service<engine::NavigationService>()->report();
  EXPECT_TRUE(report.hasMesh);
  EXPECT_EQ(report.activeParts, (std::vector<std::string>{"Levels/Level07"}));
  EXPECT_FALSE(logs().Contains("during the frame")) << "the layout's mesh was not prepared by the load";
}

}  // namespace
