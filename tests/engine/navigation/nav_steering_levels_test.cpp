// The crowd's steering levels by distance from the focus: full within the radius plus one
// neighbour range, reduced two ranges further, distant beyond; all full without a focus.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/navigation/nav_crowd.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(NavSteeringLevels, FollowTheDistanceFromTheFocusAndComeBackWithoutOne) {
  NavMeshResult baked = NavMesh::Bake(nav_test::BoxLevel(), {});
  ASSERT_TRUE(baked) << baked.error;
  NavCrowd crowd(*baked.mesh);
  // Radius 0.5: a neighbour range of 6 m. Focus radius 1 m at the corner (-8, 0, -8): full up
  // to 7 m, reduced up to 19 m, distant beyond.
  struct Row {
    Vec3 at;
    NavSteering expected;
  };
  const std::vector<Row> rows{
      {{-8, 0, -6}, NavSteering::Full},      // 2 m
      {{-8, 0, -1.5f}, NavSteering::Full},   // 6.5 m: a neighbour may stand inside the radius
      {{-8, 0, 0}, NavSteering::Reduced},    // 8 m
      {{-8, 0, 8}, NavSteering::Reduced},    // 16 m
      {{8, 0, 8}, NavSteering::Distant},     // 22.6 m
  };
  std::vector<NavAgentId> ids;
  for (const Row& row : rows) ids.push_back(crowd.AddAgent(row.at));
  crowd.SetFocus({{-8, 0, -8}, 1});
  crowd.Update(kFrame);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(crowd.Steering(ids[i]), rows[i].expected) << "agent " << i;
  }
  // Every level still walks its path to the end.
  ASSERT_TRUE(crowd.SetDestination(ids[4], {8, 0, -3}));
  for (int frame = 0; frame < 600 && !crowd.Arrived(ids[4]); ++frame) crowd.Update(kFrame);
  EXPECT_TRUE(crowd.Arrived(ids[4])) << "a distant agent did not arrive";

  crowd.ClearFocus();
  crowd.Update(kFrame);
  for (NavAgentId id : ids) EXPECT_EQ(crowd.Steering(id), NavSteering::Full);
}

}  // namespace
}  // namespace engine
