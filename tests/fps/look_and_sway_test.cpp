// The look, the gun sway, the head's walking motion and the view weapon's placing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/fps/camera_side_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using fpstest::CameraSideTest;
using touch::Axis;
using touch::Button;

// ---- Mouse look ------------------------------------------------------------------------------

TEST_F(CameraSideTest, TheLookAxesTurnThePivotAndTheBodyFacesTheLook) {
  // The mouse axes are fed anew on each frame because they count as one frame's movement, and the
  // look turns two degrees per unit. Ten frames of 3 and 4 degrees add up to a yaw of 30 and a
  // pitch of 40, while horizontalDelta keeps just the last frame's 3.
  for (int frame = 0; frame < 10; ++frame) {
    controls().FeedAxis(Axis::MouseX, 1.5f);  // 3 degrees right
    controls().FeedAxis(Axis::MouseY, 2);     // 4 degrees up
    RunFrames(1);
  }
  EXPECT_FLOAT_EQ(look().yaw, 30);
  EXPECT_FLOAT_EQ(look().pitch, 40);
  EXPECT_FLOAT_EQ(look().horizontalDelta, 3);
  // Positive pitch means looking up, which is a negative turn about x, hence the -40. The body
  // takes the yaw alone and stays upright.
  EXPECT_ROTATION_NEAR(pivot().rotation(), engine::Euler(-40, 30, 0), 1e-3f);
  EXPECT_ROTATION_NEAR(player().rotation(), engine::Euler(0, 30, 0), 1e-3f);
  // Looking up is limited.
  controls().FeedAxis(Axis::MouseY, 100);
  RunFrames(1);
  EXPECT_FLOAT_EQ(look().pitch, 85);
  // The delta is what the limit let through, not what was asked for: 100 units want 200 degrees,
  // but from 40 up to the limit of 85 only 45 remain.
  EXPECT_FLOAT_EQ(look().verticalDelta, 45);
}

TEST_F(CameraSideTest, InThirdPersonTheLookCountsButLeavesThePivotToTheRig) {
  const engine::Quat pivotBefore = pivot().rotation();
  look().thirdPerson = true;
  look().idleRotate = true;  // orbiting an idle player: the body stays
  for (int frame = 0; frame < 10; ++frame) {
    controls().FeedAxis(Axis::MouseX, 2);
    RunFrames(1);
  }
  EXPECT_FLOAT_EQ(look().yaw, 40);
  // Zero tolerance: the look must not write the pivot at all here, even though the yaw still adds
  // up to 10 x 4 = 40 degrees.
  EXPECT_ROTATION_NEAR(pivot().rotation(), pivotBefore, 0.0f);
  EXPECT_ROTATION_NEAR(player().rotation(), engine::kIdentity, 1e-4f);
  look().idleRotate = false;  // following: the body turns with the look
  // No axis is fed on this frame, so the body catches up with the yaw gathered while it was held
  // still.
  RunFrames(1);
  EXPECT_ROTATION_NEAR(player().rotation(), engine::Euler(0, 40, 0), 1e-3f);
}

TEST_F(CameraSideTest, RecoilKicksTheViewAndSettlesAtItsRecoverySpeed) {
  RunFrames(1);
  // The vertical kick comes first, then the sideways one. Both settle by the same 0.2 of a degree
  // a frame, and the pivot is turned after that step, so it shows 5.8 and 2.8 rather than 6 and 3.
  look().AddRecoil(6, 3);
  RunFrames(1);
  // 12 degrees a second: 0.2 of a degree settled in the first frame.
  EXPECT_NEAR(look().verticalRecoil, 5.8f, 1e-4);
  EXPECT_ROTATION_NEAR(pivot().rotation(), engine::Euler(-5.8f, 2.8f, 0), 1e-3f);
  // The larger kick needs 6 / 0.2 = 30 frames and 31 have run by now. Both values stop at exactly
  // zero without swinging past it.
  RunFrames(30);
  EXPECT_FLOAT_EQ(look().verticalRecoil, 0);
  EXPECT_FLOAT_EQ(look().horizontalRecoil, 0);
  EXPECT_ROTATION_NEAR(pivot().rotation(), engine::kIdentity, 1e-3f);
}

TEST_F(CameraSideTest, APausedGameIgnoresTheLookAxes) {
  // The axes are still fed while time stands still, so the zero yaw and zero delta show that the
  // input is dropped, not that it is missing.
  runtime().clock().SetTimeScale(0);
  for (int frame = 0; frame < 10; ++frame) {
    controls().FeedAxis(Axis::MouseX, 5);
    RunFrames(1);
  }
  EXPECT_FLOAT_EQ(look().yaw, 0);
  EXPECT_FLOAT_EQ(look().horizontalDelta, 0);
}

// ---- Gun sway --------------------------------------------------------------------------------

TEST_F(CameraSideTest, TurningSwingsTheViewWeaponTheOtherWayAndItSettlesBack) {
  // The rest position is read only after the weapon has been placed by its first frames; the later
  // offsets are all measured from it.
  RunFrames(2);
  const engine::Vec3 rest = weaponObject().localPosition();
  for (int frame = 0; frame < 20; ++frame) {
    controls().FeedAxis(Axis::MouseX, 2);  // 4 degrees right a frame: 6 mm of sway wanted
    RunFrames(1);
  }
  // A right turn gives a negative side offset. The sway eases toward its 6 mm, so 20 frames bring
  // it within half a millimetre, not exactly onto it.
  EXPECT_NEAR(gunSway().localSide, -0.006f, 5e-4);
  EXPECT_NEAR(weaponObject().localPosition().x, rest.x - 0.006f, 5e-4);
  RunFrames(120);
  EXPECT_NEAR(gunSway().localSide, 0, 1e-5);
  EXPECT_VEC_NEAR(weaponObject().localPosition(), rest, 1e-5f);
  // Switched off (as in third person) it holds what it has.
  gunSway().localSide = 0.01f;
  // Left enabled, the sway would ease away from 0.01 within these ten frames, toward the new turn
  // or back to zero.
  gunSway().SetEnabled(false);
  controls().FeedAxis(Axis::MouseX, 5);
  RunFrames(10);
  EXPECT_FLOAT_EQ(gunSway().localSide, 0.01f);
}

// ---- Walking motion --------------------------------------------------------------------------

TEST_F(CameraSideTest, WalkingSwaysTheHeadAndWeaponAndStandingStillSettlesThem) {
  RunFrames(2);
  const engine::Vec3 rest = weaponObject().localPosition();
  const fps::CameraAnimation& animation = On<fps::CameraAnimation>("CameraPivot");
  controls().FeedAxis(Axis::MoveY, 1);
  // The head's motion is a wave, so its extremes are gathered over two seconds instead of being
  // read on a chosen frame. The animated position runs to about 1 either way and is not in metres;
  // the weapon's offset is.
  float widestSway = 0, deepestDip = 0, widestWeapon = 0;
  for (int frame = 0; frame < 120; ++frame) {
    RunFrames(1);
    widestSway = std::max(widestSway, std::abs(animation.animatedPosition.x));
    deepestDip = std::min(deepestDip, animation.animatedPosition.y);
    widestWeapon = std::max(widestWeapon, std::abs(weaponObject().localPosition().x - rest.x));
    ASSERT_LE(animation.animatedPosition.y, 1e-6f) << "the head dips, it never rises above rest";
  }
  EXPECT_GT(widestSway, 0.95f);
  EXPECT_LT(deepestDip, -0.95f);
  EXPECT_NEAR(widestWeapon, 0.01f, 5e-4) << "the iron sights' sideways bob";

  // The stick axis holds its value until it is fed again, unlike the mouse axes, so the walk has
  // to be ended explicitly.
  controls().FeedAxis(Axis::MoveY, 0);
  RunFrames(90);
  EXPECT_VEC_NEAR(animation.animatedPosition, (engine::Vec2{0, 0}), 1e-6f);
  EXPECT_VEC_NEAR(animation.animatedAngles, (engine::Vec3{0, 0, 0}), 1e-6f);
  EXPECT_VEC_NEAR(weaponObject().localPosition(), rest, 1e-4f);
}

// ---- The view weapon -------------------------------------------------------------------------

TEST_F(CameraSideTest, TheViewWeaponTakesTheLandingDipAndMovesOntoTheSightsWhenAiming) {
  RunFrames(2);
  const engine::Vec3 rest = weaponObject().localPosition();
  ironSights().jumpOffset = -0.05f;
  RunFrames(1);
  EXPECT_VEC_NEAR(weaponObject().localPosition(), rest + engine::Vec3(0, -0.05f, 0), 1e-6f);
  // The dip is cleared before aiming, since it adds to the weapon's position and would spoil the
  // final comparison with the aim offset.
  ironSights().jumpOffset = 0;
  controls().SetButton(Button::Aim, true);
  // Five frames at six a second give a weight of 5 x 6 / 60 = 0.5. Ten more would make 1.5, so the
  // weight is held at 1 and the weapon sits at the full aim offset.
  RunFrames(5);
  EXPECT_GT(ironSights().aimWeight, 0.4f);
  EXPECT_LT(ironSights().aimWeight, 0.6f) << "eased in at six aims a second";
  RunFrames(10);
  EXPECT_FLOAT_EQ(ironSights().aimWeight, 1);
  EXPECT_VEC_NEAR(weaponObject().localPosition(), rest + ironSights().aimOffset, 1e-6f);
}

}  // namespace
