/*
 * Checks that the audio listener takes its position and direction from the object tagged
 * MainCamera, both when that object moves and when the tag passes to another; a frame runs before
 * each check.
 */
#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"
#include "tests/support/math_expect.h"

namespace {

class AudioListenerTest : public testsupport::GameTest {};

TEST_F(AudioListenerTest, TheEarFollowsTheMainCameraAndMovesToANewOne) {
  WriteScene("Ears", R"({"objects": [
    {"name": "Eye", "tag": "MainCamera", "position": [1, 2, 3], "rotation": [0, 90, 0]},
    {"name": "Spare", "position": [-5, 0, 0]}]})");
  Start("Ears");
  RunFrames(1);
  EXPECT_VEC_NEAR(audio().ListenerPosition(), engine::Vec3(1, 2, 3), 1e-5f);
  // A yaw of 90 degrees turns the forward direction from +z to +x.
  EXPECT_VEC_NEAR(audio().ListenerForward(), engine::Vec3(1, 0, 0), 1e-5f);

  Object("Eye").transform().SetPosition({4, 2, 3});
  RunFrames(1);
  EXPECT_VEC_NEAR(audio().ListenerPosition(), engine::Vec3(4, 2, 3), 1e-5f);

  // The camera role passes to another object.
  Object("Eye").SetTag("Untagged");
  Object("Spare").SetTag("MainCamera");
  RunFrames(1);
  EXPECT_VEC_NEAR(audio().ListenerPosition(), engine::Vec3(-5, 0, 0), 1e-5f);
}

}  // namespace
