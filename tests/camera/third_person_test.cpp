// The third-person view: entering, angles, zoom, the pull-in in front of obstructions, orbit
// and follow, and the switch back to first person. Frames run at 60 per second, so the eased
// distance moves 0.15 of the way each frame (smoothed frame time x 9).

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/camera/camera_range.h"
#include "tests/support/math_expect.h"

namespace {

using cameratest::CameraRangeTest;
using touch::Button;

// ---- Entering ------------------------------------------------------------------------------

struct EntryCase {
  const char* name;
  bool sprinting;
  float afterFirstFrame;   // start (0.45 or 0.3) + (6.5 - start) x 0.15
  float afterSecondFrame;
};

// Failures name the case.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class EnterThirdPersonTest : public CameraRangeTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EnterThirdPersonTest, StartsCloseToTheHeadAndEasesOutToTheEntryDistance) {
  const EntryCase& c = GetParam();
  if (c.sprinting) Hold(Button::Sprint);
  RunFrames(60);
  ASSERT_EQ(walker().sprinting(), c.sprinting);

  Hold(Button::CameraToggle);
  RunFrames(1);
  EXPECT_TRUE(rig().thirdPersonActive);
  EXPECT_FLOAT_EQ(rig().zoomDistance, 6.5f);
  EXPECT_NEAR(state().smoothedDistance, c.afterFirstFrame, 1e-4);
  RunFrames(1);
  EXPECT_NEAR(state().smoothedDistance, c.afterSecondFrame, 1e-4);
  LetGo(Button::CameraToggle);
  RunFrames(120);
  EXPECT_NEAR(state().smoothedDistance, 6.5f, 1e-3);
  EXPECT_FALSE(gunSway().enabled()) << "no gun sway in third person";
  EXPECT_TRUE(look().thirdPerson);
  EXPECT_TRUE(player().Find("Body")->object().activeSelf()) << "the body shows in third person";
}

INSTANTIATE_TEST_SUITE_P(Stances, EnterThirdPersonTest,
                         ::testing::Values(EntryCase{"Walking", false, 1.3575f, 2.128875f},
                                           EntryCase{"Sprinting", true, 1.23f, 2.0205f}),
                         [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

// ---- Angles ----------------------------------------------------------------------------------

TEST_F(CameraRangeTest, LookPitchIsHeldWithinTheThirdPersonLimits) {
  look().minimumPitch = -120;  // let the look itself go beyond the view's limits
  look().maximumPitch = 120;
  EnterThirdPersonAndSettle();
  struct Case {
    float pitch, vertical;
  };
  for (const Case c : {Case{100, 85}, Case{-40, -25}, Case{30, 30}, Case{-25, -25}}) {
    look().pitch = c.pitch;
    RunFrames(1);
    EXPECT_FLOAT_EQ(state().vertical, c.vertical) << "pitch " << c.pitch;
  }
  // Recoil counts as pitch.
  look().pitch = 80;
  look().AddRecoil(20, 0);
  RunFrames(1);
  EXPECT_FLOAT_EQ(state().vertical, 85);
}

// ---- Zoom ------------------------------------------------------------------------------------

TEST_F(CameraRangeTest, ScrollZoomsOnlyWhileOrbitingAndStaysWithinTheLimits) {
  EnterThirdPersonAndSettle();
  auto scrollOneFrame = [&](float amount) {
    controls().FeedAxis(touch::Axis::ScrollWheel, amount);
    RunFrames(1);
    return rig().zoomDistance;
  };
  // Not orbiting: the wheel does nothing.
  EXPECT_FLOAT_EQ(scrollOneFrame(1), 6.5f);

  Hold(Button::CameraToggle);  // held past 30 frames: orbiting, and its release is no tap
  RunFrames(31);
  ASSERT_TRUE(rig().rotating);
  EXPECT_FLOAT_EQ(scrollOneFrame(1), 1.5f);
  EXPECT_FLOAT_EQ(scrollOneFrame(1), 1.45f) << "stops at minZoom";
  EXPECT_FLOAT_EQ(scrollOneFrame(0), 1.45f);
  EXPECT_FLOAT_EQ(scrollOneFrame(-0.5f), 3.95f);
  EXPECT_FLOAT_EQ(scrollOneFrame(-2), 10.0f) << "stops at maxZoom";

  LetGo(Button::CameraToggle);
  RunFrames(1);
  ASSERT_TRUE(rig().thirdPersonActive);
  EXPECT_FLOAT_EQ(scrollOneFrame(1), 10.0f);
}

TEST_F(CameraRangeTest, AimZoomWaitsForTheWeaponToBeReadyAndRestoresTheEarlierDistance) {
  EnterThirdPersonAndSettle();
  weapons().SwitchTo(&rifle());  // ready 0.5 s from now
  const float readyAt = now() + 0.5f;
  Hold(Button::Aim);
  while (now() + 2 * kFrameTime < readyAt) {
    RunFrames(1);
    ASSERT_FLOAT_EQ(rig().zoomDistance, 6.5f) << "at " << now() << ", ready at " << readyAt;
  }
  RunFrames(3);
  EXPECT_FLOAT_EQ(rig().zoomDistance, 1.45f);
  RunFrames(60);
  EXPECT_NEAR(state().smoothedDistance, 1.45f, 1e-3);

  LetGo(Button::Aim);
  RunFrames(1);
  EXPECT_FLOAT_EQ(rig().zoomDistance, 6.5f);
}

TEST_F(CameraRangeTest, AMeleeSwingHoldsOffTheAimZoomUntilItEnds) {
  EnterThirdPersonAndSettle();
  PressFor(Button::Melee, 1);  // a swing of 0.6 s
  Hold(Button::Aim);
  RunFrames(20);
  EXPECT_FLOAT_EQ(rig().zoomDistance, 6.5f);
  RunFrames(30);
  EXPECT_FLOAT_EQ(rig().zoomDistance, 1.45f);
}

TEST_F(CameraRangeTest, AScopedWeaponAimsFromFirstPersonOnceReadyAndReturnsWhenAimingEnds) {
  rifle().firstPersonAimInThirdPerson = true;
  EnterThirdPersonAndSettle();
  weapons().SwitchTo(&rifle());
  Hold(Button::Aim);
  RunFrames(20);
  EXPECT_TRUE(rig().thirdPersonActive) << "not ready yet";
  RunFrames(20);
  EXPECT_FALSE(rig().thirdPersonActive);
  EXPECT_TRUE(state().tpScopeState);
  RunFrames(1);
  EXPECT_FALSE(look().thirdPerson) << "the first-person view took over";
  LetGo(Button::Aim);
  RunFrames(1);
  EXPECT_TRUE(rig().thirdPersonActive);
  EXPECT_FALSE(state().tpScopeState);
}

// ---- Obstructions ----------------------------------------------------------------------------

TEST_F(CameraRangeTest, AWallPullsTheCameraInAtOnceToHalfAMetreOffThenEasesToTheCorrection) {
  EnterThirdPersonAndSettle();
  rig().zoomDistance = 5;
  RunFrames(120);
  ASSERT_NEAR(state().smoothedDistance, 5, 1e-3);
  ASSERT_FLOAT_EQ(rig().currentDistance, 0);

  // The wall's near face is 3.3 m behind the look origin: the 0.3 m sphere meets it after 3 m.
  Obstacle("Wall").SetActive(true);
  RunFrames(1);
  EXPECT_NEAR(state().targetDistance, -2.5f, 1e-3);
  EXPECT_NEAR(rig().currentDistance, -2.0f, 1e-3);
  float previous = rig().currentDistance;
  for (int frame = 0; frame < 60; ++frame) {
    RunFrames(1);
    ASSERT_LE(rig().currentDistance, previous + 1e-6f) << "eases one way";
    previous = rig().currentDistance;
  }
  EXPECT_NEAR(rig().currentDistance, -2.5f, 1e-3);
  // The camera stops in front of the wall: 2.5 m behind the player, 1.4 m up.
  EXPECT_VEC_NEAR(camera().position(), (engine::Vec3{0, 1.4f, -2.5f}), 2e-3f);

  // Gone again: the camera goes back out smoothly.
  Obstacle("Wall").SetActive(false);
  RunFrames(1);
  EXPECT_LT(rig().currentDistance, -2.0f);
  RunFrames(120);
  EXPECT_NEAR(rig().currentDistance, 0, 1e-3);
}

// ---- Orbit and follow ------------------------------------------------------------------------

TEST_F(CameraRangeTest, AnIdlePlayerIsOrbitedAndAMovingOneFollowed) {
  EnterThirdPersonAndSettle();
  // Idle: the camera itself circles the standing player, who keeps facing +z.
  for (int frame = 0; frame < 45; ++frame) {
    controls().FeedAxis(touch::Axis::MouseX, 2);  // 4 degrees a frame
    RunFrames(1);
  }
  RunFrames(60);
  EXPECT_TRUE(state().idleRotating);
  EXPECT_FALSE(state().angleState);
  EXPECT_ANGLE_NEAR(camera().eulerAngles().y, 180, 0.05f);
  EXPECT_ANGLE_NEAR(player().eulerAngles().y, 0, 1e-3f);
  EXPECT_VEC_NEAR(camera().position(), (engine::Vec3{0, 1.4f, 6.5f}), 1e-3f);

  // Moving: the pivot carries the view, the camera rides on it, and the body turns with the look.
  controls().FeedAxis(touch::Axis::MoveY, 1);
  RunFrames(60);
  EXPECT_TRUE(state().angleState);
  EXPECT_FALSE(state().idleRotating);
  EXPECT_FALSE(look().idleRotate);
  EXPECT_ROTATION_NEAR(camera().rotation(), pivot().rotation(), 0.05f);
  EXPECT_ANGLE_NEAR(pivot().eulerAngles().y, 180, 0.05f);
  EXPECT_ANGLE_NEAR(player().eulerAngles().y, 180, 0.05f);
}

TEST_F(CameraRangeTest, MovingWhileOrbitingResynchronisesTheLookWithThePivotWhenFollowResumes) {
  EnterThirdPersonAndSettle();
  controls().FeedAxis(touch::Axis::MoveY, 1);  // follow mode
  RunFrames(30);
  ASSERT_TRUE(state().angleState);
  const float pivotYaw = pivot().eulerAngles().y;

  Hold(Button::CameraToggle);
  RunFrames(31);
  ASSERT_TRUE(rig().rotating);
  for (int frame = 0; frame < 20; ++frame) {
    controls().FeedAxis(touch::Axis::MouseX, 3);
    RunFrames(1);
  }
  EXPECT_TRUE(state().rotated);
  EXPECT_FALSE(state().idleRotating);
  // Orbiting sets the look's idle-rotate flag even while the player moves: the body stays.
  EXPECT_TRUE(look().idleRotate);
  EXPECT_ANGLE_NEAR(look().yaw, pivotYaw + 120, 1e-3f);

  LetGo(Button::CameraToggle);
  RunFrames(1);
  EXPECT_FALSE(state().rotated);
  EXPECT_ANGLE_NEAR(look().yaw, pivotYaw, 1e-3f);
}

// ---- Back to first person --------------------------------------------------------------------

TEST_F(CameraRangeTest, ATapEasesTheViewInAndFirstPersonTakesOverBelowTheSwitchDistance) {
  EnterThirdPersonAndSettle();
  PressFor(Button::CameraToggle, 1);
  ASSERT_TRUE(state().tpSwitching);
  // From 6.5 the distance closes 0.15 of the way to 0.65 each frame: 0.65 + 5.85 x 0.85^n drops
  // below 0.85 on the 21st frame.
  float last = state().smoothedDistance;
  int frames = 0;
  while (rig().thirdPersonActive && frames < 100) {
    last = state().smoothedDistance;
    RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 21);
  EXPECT_GE(last, 0.85f);
  EXPECT_FLOAT_EQ(state().smoothedDistance, 0);
  EXPECT_FLOAT_EQ(rig().zoomDistance, 0);
  EXPECT_FLOAT_EQ(rig().currentDistance, 0);
  EXPECT_FALSE(state().tpSwitching);
  EXPECT_FLOAT_EQ(body().thirdPersonSwitchTime, now());
  EXPECT_TRUE(state().tpState) << "the first-person set-up runs on the next frame";

  const float horizontal = state().horizontal;
  const float vertical = state().vertical;
  RunFrames(1);
  EXPECT_FALSE(state().tpState);
  EXPECT_FALSE(look().thirdPerson);
  EXPECT_TRUE(gunSway().enabled());
  EXPECT_FLOAT_EQ(look().yaw, horizontal);
  EXPECT_FLOAT_EQ(look().pitch, vertical);
  EXPECT_FALSE(player().Find("Body")->object().activeSelf()) << "no body in the first-person view";
  EXPECT_VEC_NEAR(camera().position(), pivot().position(), 1e-5f);
}

}  // namespace
