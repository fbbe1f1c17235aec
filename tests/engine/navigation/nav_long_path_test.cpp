// A path longer than a corridor holds (256 polygons) is followed as far as it goes and searched
// again near its end, until the agent arrives at the real destination.

#include <gtest/gtest.h>

#include "platform/engine/navigation/nav_crowd.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWalls = 24;
constexpr float kLane = 2.5f;   // m between walls
constexpr float kLength = 40;  // m, each lane's length

// Lanes side by side along z, joined at alternate ends: one path zig-zags through all of them.
NavBuildInput Serpentine() {
  NavBuildInput level;
  const float depth = kLane * (kWalls + 1);
  AppendBox(level, {0, -0.25f, depth / 2}, {kLength / 2 + 1, 0.25f, depth / 2});
  for (int wall = 1; wall <= kWalls; ++wall) {
    // Each wall leaves a 2 m gap at one end, the other end each time.
    const float gapSide = wall % 2 == 0 ? 1.0f : -1.0f;
    AppendBox(level, {-gapSide * 1.0f, 1, kLane * static_cast<float>(wall)}, {kLength / 2 - 1, 1, 0.1f});
  }
  return level;
}

TEST(NavLongPath, APathPastTheCorridorsLengthIsFollowedToItsRealEnd) {
  NavBuildSettings settings;
  settings.cellSize = 0.5f;
  settings.cellHeight = 0.2f;
  // Triangles with border edges of at most 6 m: many polygons along each lane, and no merging of
  // triangles into larger polygons (slow on one long contour).
  settings.vertsPerPoly = 3;
  settings.edgeMaxLength = 6.0f;
  NavMeshResult baked = NavMesh::Bake(Serpentine(), settings);
  ASSERT_TRUE(baked) << baked.error;
  NavCrowd crowd(*baked.mesh);
  NavAgentParams params;
  params.speed = 8;
  params.acceleration = 40;
  const Vec3 start{-kLength / 2 + 2, 0, kLane / 2};
  const Vec3 goal{0, 0, kLane * (kWalls + 0.5f)};
  const NavAgentId id = crowd.AddAgent(start, params);
  ASSERT_TRUE(crowd.SetDestination(id, goal));
  EXPECT_FALSE(crowd.IsPathPartial(id)) << "the goal is reachable";
  // Detour's getAgent only reads, but is not marked const.
  dtCrowd& detour = const_cast<dtCrowd&>(crowd.Detour());
  ASSERT_EQ(detour.getAgent(0)->corridor.getPathCount(), CrowdStep::kCorridorPolys) << "the level's path fits a corridor: no test";
  const float planned = crowd.RemainingDistance(id);

  int frame = 0;
  for (; frame < 60 * 600 && !crowd.Arrived(id); ++frame) crowd.Update(kFrame);
  ASSERT_TRUE(crowd.Arrived(id)) << "stopped " << crowd.RemainingDistance(id) << " m short after " << frame
                                 << " frames";
  EXPECT_LT(Distance(crowd.Position(id), goal), 0.5f);
  // It walked the lanes, not a shortcut: at least as far as the cut path alone measured.
  EXPECT_GT(static_cast<float>(frame) * kFrame * params.speed, planned);
}

}  // namespace
}  // namespace engine
