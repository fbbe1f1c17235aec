// The crowd's own step moves agents exactly as Detour's dtCrowd::update does where the two meet
// the same case: a few agents crossing round a wall and each other, sent along paths Detour finds
// at once, traced to the bit until the first arrives (our arrival halts it; Detour has none).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/navigation/nav_crowd.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool SameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

TEST(CrowdStepMatchesDetour, AgentsCrossingMoveToTheBitAsUnderDetoursUpdate) {
  NavMeshResult baked = NavMesh::Bake(nav_test::BoxLevel(), {});
  ASSERT_TRUE(baked) << baked.error;
  NavCrowd crowd(*baked.mesh);
  // Detour's getAgent only reads, but is not marked const.
  dtCrowd& ours = const_cast<dtCrowd&>(crowd.Detour());

  // Detour's own crowd, set up as NavCrowd sets up its crowd.
  struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
  };
  std::unique_ptr<dtCrowd, CrowdFree> detour(dtAllocCrowd());
  ASSERT_TRUE(detour->init(16, NavCrowdSettings{}.maxAgentRadius, &baked.mesh->Detour()));
  detour->getEditableFilter(0)->setIncludeFlags(kNavPolyWalkable);
  for (int type = 0; type < 2; ++type) detour->setObstacleAvoidanceParams(type, ours.getObstacleAvoidanceParams(type));

  // Through the gaps at the wall's ends both ways, up and down the open lane, head on, and two
  // starting half a metre apart (overlapping: pushed apart).
  struct Trip {
    Vec3 from;
    Vec3 to;
  };
  const std::vector<Trip> trips{{{-5, 0, 0}, {5, 0, 1}},       {{5, 0, 0.5f}, {-5, 0, -1}},
                                {{-7, 0, -6}, {-7, 0, 6}},     {{-7, 0, 6}, {-6.5f, 0, -6}},
                                {{-3, 0, 7}, {3, 0, 7.3f}},    {{3, 0, 7}, {-3, 0, 6.8f}},
                                {{-8, 0, -2}, {-2, 0, -8}},    {{-8, 0, -1.5f}, {-2.5f, 0, -8}}};
  std::vector<NavAgentId> ids;
  std::vector<int> mirrors;
  for (const Trip& trip : trips) {
    ids.push_back(crowd.AddAgent(trip.from));
    ASSERT_TRUE(crowd.SetDestination(ids.back(), trip.to));
    // The same start, parameters and end, asked of Detour's queue.
    const dtCrowdAgent& agent = *ours.getAgent(static_cast<int>(ids.back().slot));
    mirrors.push_back(detour->addAgent(agent.npos, &agent.params));
    ASSERT_GE(mirrors.back(), 0);
    ASSERT_TRUE(detour->requestMoveTarget(mirrors.back(), agent.targetRef, agent.targetPos));
  }

  int frames = 0;
  bool anyArrived = false;
  float walked = 0;
  while (!anyArrived && frames < 600) {
    crowd.Update(kFrame);
    detour->update(kFrame, nullptr);
    ++frames;
    for (size_t i = 0; i < ids.size(); ++i) {
      const dtCrowdAgent& a = *ours.getAgent(static_cast<int>(ids[i].slot));
      const dtCrowdAgent& b = *detour->getAgent(mirrors[i]);
      ASSERT_TRUE(SameBits(a.npos, b.npos)) << "agent " << i << " frame " << frames;
      anyArrived = anyArrived || crowd.Arrived(ids[i]);
      if (!crowd.Arrived(ids[i])) {
        ASSERT_TRUE(SameBits(a.vel, b.vel)) << "agent " << i << " frame " << frames;
      }
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) walked += Distance(crowd.Position(ids[i]), trips[i].from);
  EXPECT_GT(frames, 100) << "too short a trace to say much";
  EXPECT_GT(walked / static_cast<float>(ids.size()), 3.0f) << "the agents hardly moved";
}

}  // namespace
}  // namespace engine
