// The landing dip of the view weapon, after real falls of the player's capsule onto the floor.

#include <gtest/gtest.h>

#include <vector>

#include "tests/camera/camera_range.h"

namespace {

using cameratest::CameraRangeTest;

// landValue and the weapon's jump offset (0.3 of it while not aiming) after each frame from the
// landing frame on.
struct DipFrames {
  std::vector<float> landValue;
  std::vector<float> jumpOffset;
};

class LandingDipTest : public CameraRangeTest {
 protected:
  DipFrames LandAndWatch(float frameTime, int frames) {
    RunFrames(60);  // past the level start's own dip and the 0.75 s after movingTime 0
    DropPlayer(3, frameTime);
    DipFrames seen;
    for (int frame = 0; frame < frames; ++frame) {
      if (frame > 0) RunFrames(1, frameTime);
      seen.landValue.push_back(state().landValue);
      seen.jumpOffset.push_back(ironSights().jumpOffset);
    }
    return seen;
  }
};

TEST_F(LandingDipTest, SinksForHalfOfItsLengthRisesForTheOtherHalfAndEnds) {
  // At 0.02 s a frame the dip's 0.35 s are 9 frames down and 9 up: 0.02 a frame each way.
  const DipFrames seen = LandAndWatch(0.02f, 21);
  const std::vector<float> expected = {-0.02f, -0.04f, -0.06f, -0.08f, -0.10f, -0.12f, -0.14f,
                                       -0.16f, -0.18f, -0.16f, -0.14f, -0.12f, -0.10f, -0.08f,
                                       -0.06f, -0.04f, -0.02f, 0.00f,  0.00f,  0.00f,  0.00f};
  ASSERT_EQ(seen.landValue.size(), expected.size());
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    EXPECT_NEAR(seen.landValue[frame], expected[frame], 1e-5) << "frame " << frame;
    EXPECT_NEAR(seen.jumpOffset[frame], expected[frame] * 0.3f, 1e-5) << "frame " << frame;
  }
}

TEST_F(LandingDipTest, LongFramesMoveItByAtMostATenthOfASecondsWorth) {
  // 0.15 s frames: two frames in the first half, one in the second, counted as 0.1 s each.
  const DipFrames seen = LandAndWatch(0.15f, 4);
  const std::vector<float> expected = {-0.1f, -0.2f, -0.1f, 0.0f};
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    EXPECT_NEAR(seen.landValue[frame], expected[frame], 1e-5) << "frame " << frame;
  }
}

TEST_F(LandingDipTest, AShortHopWithoutAJumpIsNoLanding) {
  RunFrames(60);
  DropPlayer(1.0f, 0.02f);  // a fall of 1 m stays under the 1.25 m of a landing
  RunFrames(5, 0.02f);
  EXPECT_FLOAT_EQ(state().landValue, 0);
}

TEST_F(LandingDipTest, AJumpLandsHoweverLowItWas) {
  RunFrames(60);
  // A take-off: the capsule rises off the floor, then comes down on it.
  for (int frame = 0; frame < 4; ++frame) {
    capsule().Move({0, 0.1f, 0});
    RunFrames(1, 0.02f);
  }
  ASSERT_TRUE(walker().jumping);
  RunFrames(20, 0.02f);  // hanging long enough for the last dip to be over
  DropPlayer(0.4f, 0.02f);
  EXPECT_FALSE(walker().jumping);
  EXPECT_NEAR(state().landValue, -0.02f, 1e-5);
}

TEST_F(LandingDipTest, RightAfterATeleportTheDipLeavesTheWeaponAlone) {
  RunFrames(60);
  mover().Teleport({0, 3, 0}, 0);
  for (int frame = 0; frame < 200; ++frame) {
    capsule().Move({0, -0.25f, 0});
    RunFrames(1);
    if (capsule().isGrounded()) break;
  }
  ASSERT_LT(now(), rig().movingTime + 0.75f);
  RunFrames(3);
  EXPECT_LT(state().landValue, 0);
  EXPECT_FLOAT_EQ(ironSights().jumpOffset, 0);
}

}  // namespace
