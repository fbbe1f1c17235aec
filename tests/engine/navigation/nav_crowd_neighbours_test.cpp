// Each agent's neighbours are the nearest six of every agent within its neighbour range, equals
// by crowd index, also in a crowd packed far denser than six to a range.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/navigation/nav_crowd.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The crowd indices of the nearest `most` agents within `range` of agent `self` on the ground.
std::vector<int> NearestByScan(dtCrowd& crowd, int self, float range, int most) {
  std::vector<std::pair<float, int>> found;
  const float* at = crowd.getAgent(self)->npos;
  for (int i = 0; i < crowd.getAgentCount(); ++i) {
    const dtCrowdAgent* other = crowd.getAgent(i);
    if (i == self || !other->active) continue;
    const float dx = other->npos[0] - at[0];
    const float dz = other->npos[2] - at[2];
    const float squared = dx * dx + dz * dz;
    if (squared <= range * range) found.emplace_back(squared, i);
  }
  std::sort(found.begin(), found.end());
  std::vector<int> nearest;
  for (size_t k = 0; k < found.size() && nearest.size() < static_cast<size_t>(most); ++k) {
    nearest.push_back(found[k].second);
  }
  return nearest;
}

TEST(NavCrowdNeighbours, TheNearestSixOfEveryAgentInRangeEvenWhenPacked) {
  NavMeshResult baked = NavMesh::Bake(nav_test::BoxLevel(), {});
  ASSERT_TRUE(baked) << baked.error;
  struct Case {
    const char* what;
    float spacing;  // m between lattice points
    float radius;   // m; the neighbour range is 12 radii
  };
  for (const Case& c : {Case{"packed: 60 others within range", 0.9f, 0.4f},
                        Case{"sparse: a few within range", 2.5f, 0.3f}}) {
    SCOPED_TRACE(c.what);
    NavCrowdSettings settings;
    settings.maxAgents = 80;
    NavCrowd crowd(*baked.mesh, settings);
    // A standing lattice west of the wall, spaced beyond touching: no one moves.
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        NavAgentParams params;
        params.radius = c.radius;
        const Vec3 at{-9.0f + c.spacing * static_cast<float>(column), 0, -8.0f + c.spacing * static_cast<float>(row)};
        ASSERT_TRUE(crowd.IsOnMesh(crowd.AddAgent(at, params)));
      }
    }
    crowd.Update(kFrame);
    // Detour's getAgent only reads, but is not marked const.
    dtCrowd& detour = const_cast<dtCrowd&>(crowd.Detour());
    for (int i = 0; i < detour.getAgentCount(); ++i) {
      const dtCrowdAgent* agent = detour.getAgent(i);
      if (!agent->active) continue;
      const std::vector<int> expected =
          NearestByScan(detour, i, agent->params.collisionQueryRange, DT_CROWDAGENT_MAX_NEIGHBOURS);
      std::vector<int> got;
      for (int j = 0; j < agent->nneis; ++j) got.push_back(agent->neis[j].idx);
      ASSERT_EQ(got, expected) << "agent " << i;
    }
  }
}

}  // namespace
}  // namespace engine
