// Distant agents step on their turn only, by the time they owe: they still walk their paths on
// the mesh at their speed, lose or gain no time when they come back near, and the camera's view
// keeps the ones in sight stepping every frame.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/navigation/nav_crowd.h"
#include "tests/engine/navigation/nav_test_level.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Far outside the 20 m level: every agent on it is at the distant level.
constexpr NavFocus kFarFocus{{200, 0, 200}, 1};

class NavDistantSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    baked_ = NavMesh::Bake(nav_test::BoxLevel(), {});
    ASSERT_TRUE(baked_) << baked_.error;
  }
  // Distant agents step every `interval` frames, and at most every `farthest` farther out (by
  // default the same: one interval everywhere).
  NavCrowd MakeCrowd(int interval, int farthest = 0) {
    NavCrowdSettings settings;
    settings.distantUpdateInterval = interval;
    settings.farthestUpdateInterval = farthest > 0 ? farthest : interval;
    return NavCrowd(*baked_.mesh, settings);
  }
  // How far the agent's feet are from the mesh below them.
  float OffMesh(const Vec3& at) const {
    const auto nearest = baked_.mesh->FindNearest(at, {0.1f, 2.0f, 0.1f});
    if (!nearest) return 1e9f;
    return std::fabs(nearest->position.y - at.y) +
           std::hypot(nearest->position.x - at.x, nearest->position.z - at.z);
  }

  NavMeshResult baked_;
};

TEST_F(NavDistantSteps, DistantAgentsStepOnceEveryIntervalAndStillArriveOnTheMesh) {
  NavCrowd crowd = MakeCrowd(4);
  crowd.SetFocus(kFarFocus);
  // Round the wall: from the west half to the east half, and along the open lane.
  const std::vector<std::pair<Vec3, Vec3>> trips{{nav_test::kStart, nav_test::kGoal},
                                                  {nav_test::kLaneStart, nav_test::kLaneEnd},
                                                  {{-5, 0, 7}, {6, 0, 3}}};
  std::vector<NavAgentId> ids;
  for (const auto& trip : trips) {
    ids.push_back(crowd.AddAgent(trip.first));
    ASSERT_TRUE(crowd.SetDestination(ids.back(), trip.second));
  }
  std::vector<float> planned;
  for (NavAgentId id : ids) planned.push_back(crowd.RemainingDistance(id));
  crowd.Update(kFrame);
  std::vector<int> steps(ids.size(), 0);
  std::vector<int> arrivedAt(ids.size(), -1);
  std::vector<Vec3> last;
  for (NavAgentId id : ids) last.push_back(crowd.Position(id));
  for (int frame = 1; frame < 600; ++frame) {
    crowd.Update(kFrame);
    for (size_t i = 0; i < ids.size(); ++i) {
      const Vec3 at = crowd.Position(ids[i]);
      ASSERT_EQ(crowd.Steering(ids[i]), NavSteering::Distant);
      ASSERT_LT(OffMesh(at), 0.05f) << "agent " << i << " left the mesh on frame " << frame;
      // Reported in m/s whatever the step: never above the agent's top speed.
      ASSERT_LE(glm::length(crowd.Velocity(ids[i])), crowd.Speed(ids[i]) + 1e-3f) << "agent " << i;
      if (arrivedAt[i] < 0 && crowd.Arrived(ids[i])) arrivedAt[i] = frame;
      if (arrivedAt[i] < 0) {
        // While walking, it stands still between its turns and moves on them.
        const bool moved = Distance(at, last[i]) > 1e-5f;
        EXPECT_EQ(moved, !crowd.Deferred(ids[i])) << "agent " << i << " frame " << frame;
        steps[i] += moved;
      }
      last[i] = at;
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_GE(arrivedAt[i], 0) << "agent " << i << " never arrived";
    EXPECT_LT(Distance(crowd.Position(ids[i]), trips[i].second), 0.3f) << "agent " << i;
    // The path at top speed plus a second for starting and stopping.
    const float walked = static_cast<float>(arrivedAt[i]) * kFrame;
    EXPECT_LT(walked, planned[i] / crowd.Speed(ids[i]) + 1.0f) << "agent " << i;
    // About one step in four frames while it walked.
    EXPECT_NEAR(static_cast<float>(steps[i]), static_cast<float>(arrivedAt[i]) / 4.0f, 2.0f) << "agent " << i;
  }
}

// The same walk with distant agents stepping every frame and every fourth, the focus leaving
// the agent after a start at full speed and coming back onto it on each frame of the turn cycle:
// time owed is stepped once, never dropped nor stepped twice.
TEST_F(NavDistantSteps, ComingBackNearStepsTheTimeOwedOnce) {
  const Vec3 start{-9, 0, -9};
  const Vec3 end{-9, 0, 9};
  auto walk = [&](int interval, int farthest, int backOnFrame) {
    NavCrowd crowd = MakeCrowd(interval, farthest);
    const NavAgentId id = crowd.AddAgent(start);
    EXPECT_TRUE(crowd.SetDestination(id, end));
    // A bystander in the camera's view on the far side steps every frame, so the walker's turns
    // are Detour updates of their own.
    crowd.SetView({{9, 1.6f, 4}, {0, 0, 1}, 0.3f, 8});
    const NavAgentId bystander = crowd.AddAgent({9, 0, 9});
    crowd.SetFocus({start, 5});
    for (int frame = 0; frame < 60; ++frame) crowd.Update(kFrame);  // up to top speed, near
    crowd.SetFocus(kFarFocus);
    int deferred = 0;
    for (int frame = 0; frame < 60; ++frame) {
      if (frame == backOnFrame) crowd.SetFocus({crowd.Position(id), 5});
      crowd.Update(kFrame);
      deferred += crowd.Deferred(id);
      EXPECT_FALSE(crowd.Deferred(bystander));
      if (frame == backOnFrame) {
        EXPECT_FALSE(crowd.Deferred(id)) << "it did not step at once when it came near";
      }
      if (frame > backOnFrame) {
        EXPECT_EQ(crowd.Steering(id), NavSteering::Full);
      }
    }
    EXPECT_FALSE(crowd.Arrived(id)) << "the walk is meant to end on the way";
    return std::pair{crowd.Position(id).z, deferred};
  };
  for (int backOnFrame = 40; backOnFrame < 44; ++backOnFrame) {
    const auto everyFrame = walk(1, 1, backOnFrame);
    const auto onTurns = walk(4, 4, backOnFrame);
    EXPECT_EQ(everyFrame.second, 0);
    EXPECT_GT(onTurns.second, 20) << "the agent never waited for its turn";
    // A frame's walk is 5.8 cm: a step dropped or doubled shows.
    EXPECT_NEAR(onTurns.first, everyFrame.first, 0.01f) << "back near on frame " << backOnFrame;
  }
  // Far out the interval grows to 16 frames: coming back on any frame of that cycle steps what
  // it owes at once, and only once.
  for (int backOnFrame = 40; backOnFrame < 56; ++backOnFrame) {
    const auto everyFrame = walk(1, 1, backOnFrame);
    const auto onLongTurns = walk(4, 16, backOnFrame);
    EXPECT_GT(onLongTurns.second, 30) << "the agent never waited for its long turn";
    EXPECT_NEAR(onLongTurns.first, everyFrame.first, 0.01f) << "back near on frame " << backOnFrame;
  }
}

// The interval doubles every two neighbour ranges beyond the reduced band, up to the farthest
// one; agents in the band or in sight step every frame.
TEST_F(NavDistantSteps, TheIntervalGrowsWithTheDistanceBeyondTheReducedBand) {
  // Radius 0.5: a neighbour range of 6 m; a focus radius of 1 m puts the band's far edge 19 m
  // out, and the doublings at 31 m and 43 m.
  struct Row {
    float focusDistance;  // m, west of the agent
    int farthest;
    bool watched;  // in the camera's view
    int expected;
  };
  const std::vector<Row> rows{
      {10, 16, false, 1},  // in the reduced band
      {20, 16, false, 4},  // just beyond it
      {30, 16, false, 4},  // not yet two ranges beyond
      {32, 16, false, 8},
      {44, 16, false, 16},
      {120, 16, false, 16},  // no further than the farthest
      {120, 8, false, 8},
      {120, 4, false, 4},    // the farthest at the interval: no growth
      {120, 16, true, 1},    // in sight
  };
  for (const Row& row : rows) {
    NavCrowd crowd = MakeCrowd(4, row.farthest);
    const NavAgentId id = crowd.AddAgent(nav_test::kStart);
    crowd.SetFocus({nav_test::kStart - Vec3{row.focusDistance, 0, 0}, 1});
    if (row.watched) crowd.SetView({nav_test::kStart + Vec3{-3, 1.6f, 0}, {1, 0, 0}, 0.5f, 10});
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.StepInterval(id), row.expected) << "focus " << row.focusDistance << " m away";
  }
}

TEST_F(NavDistantSteps, FarAgentsOnTheLongestIntervalStillArriveOnTheMeshAtTheirSpeed) {
  NavCrowd crowd = MakeCrowd(4, 16);
  crowd.SetFocus(kFarFocus);
  const std::vector<std::pair<Vec3, Vec3>> trips{{nav_test::kStart, nav_test::kGoal},
                                                  {nav_test::kLaneStart, nav_test::kLaneEnd}};
  std::vector<NavAgentId> ids;
  std::vector<float> planned;
  for (const auto& trip : trips) {
    ids.push_back(crowd.AddAgent(trip.first));
    ASSERT_TRUE(crowd.SetDestination(ids.back(), trip.second));
    planned.push_back(crowd.RemainingDistance(ids.back()));
  }
  std::vector<int> steps(ids.size(), 0);
  std::vector<int> arrivedAt(ids.size(), -1);
  std::vector<Vec3> last;
  for (NavAgentId id : ids) last.push_back(crowd.Position(id));
  for (int frame = 0; frame < 900; ++frame) {
    crowd.Update(kFrame);
    for (size_t i = 0; i < ids.size(); ++i) {
      const Vec3 at = crowd.Position(ids[i]);
      ASSERT_LT(OffMesh(at), 0.05f) << "agent " << i << " left the mesh on frame " << frame;
      ASSERT_LE(glm::length(crowd.Velocity(ids[i])), crowd.Speed(ids[i]) + 1e-3f) << "agent " << i;
      if (arrivedAt[i] < 0 && crowd.Arrived(ids[i])) arrivedAt[i] = frame;
      if (arrivedAt[i] < 0 && frame > 0) {
        EXPECT_EQ(crowd.StepInterval(ids[i]), 16) << "agent " << i << " frame " << frame;
        steps[i] += Distance(at, last[i]) > 1e-5f;
      }
      last[i] = at;
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_GE(arrivedAt[i], 0) << "agent " << i << " never arrived";
    EXPECT_LT(Distance(crowd.Position(ids[i]), trips[i].second), 0.3f) << "agent " << i;
    // The path at top speed, a second for starting and stopping, and one interval's wait.
    const float walked = static_cast<float>(arrivedAt[i]) * kFrame;
    EXPECT_LT(walked, planned[i] / crowd.Speed(ids[i]) + 1.0f + 16 * kFrame) << "agent " << i;
    EXPECT_NEAR(static_cast<float>(steps[i]), static_cast<float>(arrivedAt[i]) / 16.0f, 2.0f) << "agent " << i;
  }
}

TEST_F(NavDistantSteps, AgentsInTheCameraViewStepEveryFrameAtTheReducedLevel) {
  NavCrowd crowd = MakeCrowd(4);
  crowd.SetFocus(kFarFocus);
  // Looking from the west edge along +x with a 30 degree half angle, 12 m far.
  crowd.SetView({{-9, 1.6f, 0}, {1, 0, 0}, 0.5236f, 12});
  struct Row {
    Vec3 at;
    bool inView;
  };
  const std::vector<Row> rows{
      {{-4, 0, 0}, true},    // straight ahead
      {{-4, 0, 2}, true},    // 27 degrees off, the camera's height counted
      {{-4, 0, 4}, false},   // 41 degrees off
      {{-9, 0, -8}, false},  // beside the camera
      {{-8, 0, 9}, false},   // behind its side
      {{6, 0, 3}, false},    // ahead but beyond the range
  };
  std::vector<NavAgentId> ids;
  for (const Row& row : rows) {
    ids.push_back(crowd.AddAgent(row.at));
    ASSERT_TRUE(crowd.SetDestination(ids.back(), {row.at.x, 0, row.at.z > 0 ? row.at.z - 1 : row.at.z + 1}));
  }
  std::vector<int> deferred(rows.size(), 0);
  for (int frame = 0; frame < 8; ++frame) {
    crowd.Update(kFrame);
    for (size_t i = 0; i < ids.size(); ++i) deferred[i] += crowd.Deferred(ids[i]);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(crowd.Steering(ids[i]), rows[i].inView ? NavSteering::Reduced : NavSteering::Distant) << "row " << i;
    if (rows[i].inView) {
      EXPECT_EQ(deferred[i], 0) << "row " << i << " waited though in sight";
    } else {
      EXPECT_GT(deferred[i], 0) << "row " << i << " never waited out of sight";
    }
  }
  // Without the view they all take the distant level.
  crowd.ClearView();
  crowd.Update(kFrame);
  crowd.Update(kFrame);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(crowd.Steering(ids[i]), NavSteering::Distant) << "row " << i;
}

}  // namespace
}  // namespace engine
