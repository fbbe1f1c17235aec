// The crowd moves its agents the same with any number of worker threads: a packed crowd crossing
// the box level both ways round the wall, with and without distance levels, traced frame by
// frame to the bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine/navigation/nav_crowd.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 240;

struct Sample {
  Vec3 position;
  Vec3 velocity;
  bool arrived;
};

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

class NavCrowdWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    baked_ = NavMesh::Bake(nav_test::BoxLevel(), {});
    ASSERT_TRUE(baked_) << baked_.error;
  }

  // Every agent's position, velocity and arrival after each frame.
  std::vector<std::vector<Sample>> Trace(int workers, bool levels) {
    NavCrowdSettings settings;
    settings.maxAgents = 160;
    settings.workerThreads = workers;
    NavCrowd crowd(*baked_.mesh, settings);
    // Two blocks of 60 agents 1 m apart, west and east of the wall, each sent to the other's
    // side: they meet in the gaps at the wall's ends.
    std::vector<NavAgentId> ids;
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 6; ++column) {
        const float z = -4.5f + static_cast<float>(row);
        const float x = 2.0f + static_cast<float>(column);
        for (const float side : {-1.0f, 1.0f}) {
          NavAgentParams params;
          params.radius = 0.4f;
          params.speed = 3.0f + 0.1f * static_cast<float>(column);
          ids.push_back(crowd.AddAgent({side * x, 0, z}, params));
          EXPECT_TRUE(crowd.SetDestination(ids.back(), {-side * x, 0, -z}));
        }
      }
    }
    // Near the west block's corner, so the crowd spans every level and steps in several passes.
    if (levels) crowd.SetFocus({{-9, 0, -9}, 0.5f});
    std::vector<std::vector<Sample>> trace;
    int mostPasses = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      crowd.Update(kFrame);
      mostPasses = std::max(mostPasses, crowd.StepPasses());
      std::vector<Sample>& samples = trace.emplace_back();
      for (NavAgentId id : ids) samples.push_back({crowd.Position(id), crowd.Velocity(id), crowd.Arrived(id)});
    }
    if (levels) {
      EXPECT_GT(mostPasses, 1) << "the levels never split the step";
    }
    return trace;
  }

  NavMeshResult baked_;
};

TEST_F(NavCrowdWorkers, TracesMatchTheCallerAloneToTheBit) {
  for (const bool levels : {false, true}) {
    SCOPED_TRACE(levels ? "distance levels on" : "full quality");
    const auto alone = Trace(0, levels);
    // The crowd moved: not a trace of agents standing still.
    float walked = 0;
    for (size_t agent = 0; agent < alone.front().size(); ++agent) {
      walked += Distance(alone.front()[agent].position, alone.back()[agent].position);
    }
    EXPECT_GT(walked / static_cast<float>(alone.front().size()), 3.0f);
    for (const int workers : {1, 3}) {
      const auto helped = Trace(workers, levels);
      ASSERT_EQ(helped.size(), alone.size());
      for (size_t frame = 0; frame < alone.size(); ++frame) {
        for (size_t agent = 0; agent < alone[frame].size(); ++agent) {
          const Sample& a = alone[frame][agent];
          const Sample& b = helped[frame][agent];
          ASSERT_TRUE(SameBits(a.position, b.position) && SameBits(a.velocity, b.velocity) && a.arrived == b.arrived)
              << workers << " workers, frame " << frame << ", agent " << agent;
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine
