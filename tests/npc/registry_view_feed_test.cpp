// The registry tells the navigation service what the main camera sees, a cone round its frustum
// out to its far clip, and takes the view back when there is no camera to see with.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/navigation/navigation_service.h"
#include "platform/engine/render/render_components.h"
#include "tests/npc/npc_range.h"

namespace npc_test {
namespace {

TEST_F(NpcRangeTest, TheMainCamerasViewReachesTheCrowdWhileTheCameraIsOn) {
  StartRange({Npc("Walker", {0, 0, 0}, {{"factionNum", 1}})}, {0, 0, -20});
  engine::SceneObject& cameraObject = Object("Main Camera");
  const engine::NavCrowd& crowd = *runtime().service<engine::NavigationService>()->crowd();
  RunFrames(2);
  EXPECT_FALSE(crowd.view()) << "the range's camera has no Camera component, yet a view was set";

  auto* camera = cameraObject.AddComponent<engine::Camera>();
  camera->fieldOfView = 90;
  RunFrames(2);
  ASSERT_TRUE(crowd.view());
  const engine::NavView& view = *crowd.view();
  EXPECT_LT(engine::Distance(view.position, cameraObject.transform().position()), 1e-4f);
  EXPECT_LT(engine::Distance(engine::Normalized(view.forward), cameraObject.transform().forward()), 1e-4f);
  // 45 degrees up from the axis, widened to a 16:9 frame's corner.
  EXPECT_NEAR(view.halfAngle, std::atan(2.04f), 1e-3f);
  // As far as the camera draws: an NPC in sight is in view however far it stands.
  EXPECT_FLOAT_EQ(view.range, camera->farClip);

  camera->SetEnabled(false);
  RunFrames(2);
  EXPECT_FALSE(crowd.view()) << "the view outlived the camera";
}

}  // namespace
}  // namespace npc_test
