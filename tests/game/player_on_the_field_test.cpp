// The player in the real gameplay scene: put on the level's spawn marker it stays standing
// there, walks from the controls, and the camera rig runs on the main camera through a whole
// mission without an error.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "camera/camera_control.h"
#include "platform/engine/base/log.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/fps/walker_view_state.h"
#include "platform/touch/touch_input.h"
#include "tests/game/mission_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using gametest::MissionTest;

std::string SpawnPath(int level) {
  char path[32];
  std::snprintf(path, sizeof path, "Spawnpoints/Spawn%02d", level);
  return path;
}

size_t ErrorLines(const engine::CaptureSink& log) {
  size_t errors = 0;
  for (const auto& entry : log.Entries()) errors += entry.level == engine::LogLevel::Error ? 1 : 0;
  return errors;
}

class SpawnStandTest : public MissionTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpawnStandTest, ThePlayerStillStandsOnTheSpawnMarkerSixtyFramesLater) {
  const int level = GetParam();
  StartMission(level);
  RunFrames(60);

  const engine::Vec3 spawn = Object(SpawnPath(level)).transform().position();
  auto& capsule = Get<engine::CharacterController>("Player");
  EXPECT_VEC_NEAR(Object("Player").transform().position(), spawn, 0.01f);
  EXPECT_TRUE(capsule.isGrounded());
  // Being put there is no fall: the view shows no landing.
  EXPECT_FLOAT_EQ(Get<fps::WalkerViewState>("Player").fallingDistance, 0);
  EXPECT_FALSE(Get<fps::WalkerViewState>("Player").jumping);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SpawnStandTest, ::testing::Range(0, 15));

TEST_F(MissionTest, TheCameraRigFollowsTheWalkingPlayerThroughAMissionThatTimesOut) {
  StartMission(0);
  auto& rig = Get<camera::CameraControl>("CameraPivot/Main Camera");
  ASSERT_TRUE(rig.ready());
  EXPECT_FALSE(logs().Contains("stays off"));

  // One second of the stick held forward: 4 m the way the player faces (+z in this scene).
  const engine::Vec3 spawn = Object("Player").transform().position();
  touch::Input(runtime()).FeedAxis(touch::Axis::MoveY, 1);
  RunFrames(60);
  touch::Input(runtime()).FeedAxis(touch::Axis::MoveY, 0);
  EXPECT_VEC_NEAR(Object("Player").transform().position() - spawn, (engine::Vec3{0, 0, 4}), 0.05f);

  // Standing again, the view settles at the eyes, 1.6 m over the player's feet.
  RunFrames(60);
  const engine::Vec3 eyes = Object("Player").transform().position() + engine::Vec3{0, 1.6f, 0};
  EXPECT_VEC_NEAR(Object("CameraPivot/Main Camera").transform().position(), eyes, 0.05f);

  // The level's 60 s run out; the fail panel opens, and nothing logged an error on the way.
  ASSERT_TRUE(RunUntilShown("Canvas/FailPanel", 60 * 62));
  EXPECT_TRUE(logs().Contains("Level Failed"));
  EXPECT_EQ(ErrorLines(logs()), 0u);
}

}  // namespace
