// The first-person view and the steps both views share: the look, the eyes, the settling and
// rolling of the view, the pause, and the follow point after a teleport.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/camera/camera_range.h"
#include "tests/support/math_expect.h"

namespace {

using cameratest::CameraRangeTest;
using touch::Axis;
using touch::Button;

// ---- The look axis turns the view in both views ----------------------------------------------

class LookAxisTest : public CameraRangeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LookAxisTest, MouseXTurnsTheViewThroughTheMouseLook) {
  const bool thirdPerson = GetParam();
  if (thirdPerson) EnterThirdPersonAndSettle();
  RunFrames(60);
  // 30 frames of one unit at 2 degrees per unit: 60 degrees to the right.
  for (int frame = 0; frame < 30; ++frame) {
    controls().FeedAxis(Axis::MouseX, 1);
    RunFrames(1);
  }
  RunFrames(60);  // the third-person rotation eases in
  EXPECT_FLOAT_EQ(look().yaw, 60);
  const engine::Vec3 expected{std::sin(glm::radians(60.0f)), 0, std::cos(glm::radians(60.0f))};
  EXPECT_VEC_NEAR(camera().forward(), expected, 1e-3f);
  if (thirdPerson) {
    // Behind the player along the view, 1.4 m up.
    EXPECT_VEC_NEAR(camera().position(), engine::Vec3(0, 1.4f, 0) - expected * 6.5f, 1e-2f);
  } else {
    EXPECT_ANGLE_NEAR(player().eulerAngles().y, 60, 1e-3f) << "the body faces the view";
    EXPECT_VEC_NEAR(camera().position(), (engine::Vec3{0, 1.6f, 0}), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Views, LookAxisTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "ThirdPerson" : "FirstPerson");
                         });

// ---- Eyes --------------------------------------------------------------------------------------

TEST_F(CameraRangeTest, TheEyesFollowTheStanceSmoothly) {
  RunFrames(120);
  EXPECT_NEAR(camera().position().y, 1.6f, 1e-3);
  PressFor(Button::Crouch, 1);
  const float firstFrame = camera().position().y;
  EXPECT_LT(firstFrame, 1.6f);
  EXPECT_GT(firstFrame, 1.3f) << "eased, not cut";
  RunFrames(120);
  EXPECT_NEAR(camera().position().y, 1.0f, 1e-3);
  PressFor(Button::Prone, 1);
  RunFrames(120);
  EXPECT_NEAR(camera().position().y, 0.35f, 1e-3);
}

// ---- Settling and rolling --------------------------------------------------------------------

TEST_F(CameraRangeTest, TheViewSettlesFastForTheFirstSecondThenAtTheIronSightsRate) {
  RunFrames(58);
  EXPECT_FLOAT_EQ(state().returnSpeedAmt, 32);
  RunFrames(4);
  EXPECT_FLOAT_EQ(state().returnSpeedAmt, 6);
  rig().viewUnderwater = true;
  RunFrames(1);
  EXPECT_FLOAT_EQ(state().returnSpeedAmt, 2);
}

TEST_F(CameraRangeTest, LeaningRollsTheViewThreeDegreesAtAFullLean) {
  RunFrames(60);
  Hold(Button::LeanRight);
  RunFrames(240);
  ASSERT_FLOAT_EQ(walker().leanAmount(), 1);
  // Each frame settles the roll by frame time x 6 and adds -3 x that: it rests at -3 degrees.
  EXPECT_ANGLE_NEAR(camera().localEulerAngles().z, -3, 1e-3f);
  // The head leans out to the right: the follow point moves 0.45 m that way.
  EXPECT_NEAR(camera().position().x, 0.45f, 1e-3);
  LetGo(Button::LeanRight);
  RunFrames(240);
  EXPECT_ANGLE_NEAR(camera().localEulerAngles().z, 0, 1e-3f);
}

struct RollCase {
  const char* name;
  bool sprinting;
  bool underwater;
  float timeScale;
  float rollAmt;      // the iron sights' strafe roll: 1.5 walking, 3 sprinting
  float lookRollAmt;  // look rolls of 1, 2 under water, 0.5 in slow motion
};

// Failures name the case.
void PrintTo(const RollCase& c, std::ostream* out) { *out << c.name; }

class RollSettingsTest : public CameraRangeTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollSettingsTest, PicksTheRollsForTheMoment) {
  const RollCase& c = GetParam();
  if (c.sprinting) Hold(Button::Sprint);
  rig().viewUnderwater = c.underwater;
  runtime().clock().SetTimeScale(c.timeScale);
  RunFrames(3);
  EXPECT_FLOAT_EQ(state().rollAmt, c.rollAmt);
  EXPECT_FLOAT_EQ(state().lookRollAmt, c.lookRollAmt);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RollSettingsTest,
    ::testing::Values(RollCase{"Walking", false, false, 1, 1.5f, -100},
                      RollCase{"WalkingUnderwater", false, true, 1, 1.5f, -200},
                      RollCase{"WalkingInHalfTime", false, false, 0.5f, 1.5f, -125},
                      RollCase{"UnderwaterWinsOverSlowMotion", false, true, 0.5f, 1.5f, -200},
                      RollCase{"Sprinting", true, false, 1, 3, 0},
                      RollCase{"SprintingInHalfTime", true, false, 0.5f, 3, -250},
                      RollCase{"SprintingUnderwater", true, true, 1, 3, 0}),
    [](const ::testing::TestParamInfo<RollCase>& param) { return std::string(param.param.name); });

// ---- Pause -------------------------------------------------------------------------------------

TEST_F(CameraRangeTest, WhilePausedOnlyTheLandingDipRuns) {
  RunFrames(60);
  DropPlayer(3, kFrameTime);
  RunFrames(4);  // into the dip
  const float dip = state().landValue;
  ASSERT_LT(dip, 0);
  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  const engine::Vec3 position = camera().position();
  const engine::Quat rotation = camera().rotation();

  for (int frame = 0; frame < 20; ++frame) {
    controls().FeedAxis(Axis::MouseX, 3);
    RunFrames(1);
  }
  PressFor(Button::CameraToggle, 1);
  player().SetPosition({2, 0, 2});
  RunFrames(10);
  EXPECT_VEC_NEAR(camera().position(), position, 0.0f);
  EXPECT_ROTATION_NEAR(camera().rotation(), rotation, 0.0f);
  EXPECT_FALSE(rig().thirdPersonActive);
  // The dip holds still with the time, and still answers the aim.
  EXPECT_FLOAT_EQ(state().landValue, dip);
  EXPECT_FLOAT_EQ(ironSights().jumpOffset, dip * 0.3f);
  Hold(Button::Aim);
  RunFrames(1);
  EXPECT_FLOAT_EQ(ironSights().jumpOffset, dip * 0.1f);
}

// ---- After a teleport ------------------------------------------------------------------------

TEST_F(CameraRangeTest, ForThreeQuartersOfASecondAfterATeleportTheFollowPointSnaps) {
  RunFrames(120);
  mover().Teleport({10, 0, 4}, 90);
  RunFrames(1);
  EXPECT_FLOAT_EQ(rig().movingTime, now() - kFrameTime);
  // A smooth time of 0 is the smoothing's floor of 0.0001 s: within half a millimetre.
  EXPECT_VEC_NEAR(state().tempLerpPos, (engine::Vec3{10, 0, 4}), 5e-4f);
  EXPECT_VEC_NEAR(camera().position(), (engine::Vec3{10, 1.6f, 4}), 1e-3f);
  EXPECT_FLOAT_EQ(look().yaw, 90) << "the look turned with the player";
  EXPECT_FLOAT_EQ(rig().lerpSpeedAmt, 0);

  // Still within 0.75 s: a move is followed at once.
  RunFrames(30);
  player().SetPosition({12, 0, 4});
  RunFrames(1);
  EXPECT_VEC_NEAR(state().tempLerpPos, (engine::Vec3{12, 0, 4}), 5e-4f);

  // Later, the same move is smoothed.
  RunFrames(60);
  player().SetPosition({14, 0, 4});
  RunFrames(1);
  // 0.075 s of smoothing closes 2 m to about 0.15 m in one frame.
  EXPECT_GT(glm::distance(state().tempLerpPos, engine::Vec3{14, 0, 4}), 0.1f);
  RunFrames(60);
  EXPECT_VEC_NEAR(state().tempLerpPos, (engine::Vec3{14, 0, 4}), 1e-3f);
}

}  // namespace
