// The player's controls through the input settings, the walker's view state they drive, and
// the weapon timing the camera reads.

#include <gtest/gtest.h>

#include "tests/fps/camera_side_fixture.h"
#include "tests/support/math_expect.h"

namespace {

using fpstest::CameraSideTest;
using touch::Axis;
using touch::Button;

// ---- Input settings --------------------------------------------------------------------------

TEST_F(CameraSideTest, TheStickAndSprintDriveTheWalker) {
  controls().FeedAxis(Axis::MoveX, -0.5f);
  controls().FeedAxis(Axis::MoveY, 1);
  controls().SetButton(Button::Sprint, true);
  RunFrames(1);
  // The same vector has to reach both the input settings and the walker within one frame, and the
  // view state reads its sideways part from it.
  EXPECT_EQ(walker().movementInput, (engine::Vec2{-0.5f, 1}));
  EXPECT_EQ(input().movementInput, (engine::Vec2{-0.5f, 1}));
  EXPECT_TRUE(walker().sprintActive);
  EXPECT_TRUE(view().moving());
  EXPECT_FLOAT_EQ(view().sidewaysInput(), -0.5f);
  controls().SetButton(Button::Sprint, false);
  RunFrames(1);
  EXPECT_FALSE(walker().sprintActive) << "sprint lasts while held";
}

TEST_F(CameraSideTest, CrouchAndProneToggleTheStanceAndTheEyesFollow) {
  struct Step {
    Button press;
    bool crouched, prone;
    float eyeHeight;
  };
  // The rows run in order and each starts from the stance the row before left. Pressing the
  // current stance's button stands the player up, while the other button swaps crouch and prone
  // directly: Crouch while prone gives a crouch, not standing.
  const Step steps[] = {
      {Button::Crouch, true, false, 1.0f},  {Button::Crouch, false, false, 1.6f},
      {Button::Crouch, true, false, 1.0f},  {Button::Prone, false, true, 0.35f},
      {Button::Crouch, true, false, 1.0f},  {Button::Prone, false, true, 0.35f},
      {Button::Prone, false, false, 1.6f},
  };
  for (const Step& step : steps) {
    PressFor(step.press, 1);
    EXPECT_EQ(stance().crouched, step.crouched) << touch::ButtonName(step.press);
    EXPECT_EQ(stance().prone, step.prone) << touch::ButtonName(step.press);
    // The eye height is compared exactly straight after the press, so it has to change at once
    // with the stance.
    EXPECT_FLOAT_EQ(view().eyeHeight(), step.eyeHeight) << touch::ButtonName(step.press);
  }
}

TEST_F(CameraSideTest, LeaningEasesOutAtTheLeanSpeedAndBack) {
  controls().SetButton(Button::LeanLeft, true);
  RunFrames(6);  // 0.1 s at four leans a second
  // Left is negative. Six frames at 4 / 60 each make 0.4 of a full lean, and the eyes move by that
  // share of 0.45 m, which is 0.18 m.
  EXPECT_NEAR(stance().leanAmount, -0.4f, 1e-4);
  EXPECT_NEAR(view().leanOffset(), -0.4f * 0.45f, 1e-4);
  RunFrames(30);
  EXPECT_FLOAT_EQ(stance().leanAmount, -1);
  // LeanLeft is still held here. The two cancel out to a target of zero, and coming back from -1
  // takes 15 of the 30 frames.
  controls().SetButton(Button::LeanRight, true);  // both: upright
  RunFrames(30);
  EXPECT_FLOAT_EQ(stance().leanAmount, 0);
}

TEST_F(CameraSideTest, AimFireAndMeleeReachTheCharacterAndTheGunInHand) {
  controls().SetButton(Button::Aim, true);
  RunFrames(1);
  EXPECT_TRUE(character().aiming);

  controls().SetButton(Button::Fire, true);
  RunFrames(1);
  // The gun stamps the press with the clock of the frame that sees it; the release is stamped the
  // same way, eleven frames later.
  EXPECT_FLOAT_EQ(rifle().shootStartTime, now());
  EXPECT_TRUE(input().fireHeld);
  RunFrames(10);
  controls().SetButton(Button::Fire, false);
  RunFrames(1);
  EXPECT_FLOAT_EQ(rifle().releaseTime, now());

  PressFor(Button::Melee, 1);
  // One frame of the 0.6 s swing has already run down when the delay is read. The 40 frames that
  // follow last 0.67 s, longer than the swing, and the delay stops at zero instead of going
  // negative.
  EXPECT_NEAR(rifle().meleeSwingDelay(), 0.6f - 1.0f / 60, 1e-4);
  RunFrames(40);
  EXPECT_FLOAT_EQ(rifle().meleeSwingDelay(), 0);
}

TEST_F(CameraSideTest, ADeadPlayersControlsDoNothing) {
  controls().FeedAxis(Axis::MoveY, 1);
  // A frame is run alive so that the walker already holds a forward input. The stick stays pushed
  // after the death, so the zero vectors below can only come from the controls being cut off.
  RunFrames(1);
  fps::Damage fatal;
  fatal.amount = 500;
  character().ApplyDamage(fatal);
  // Both buttons go down only after the fatal hit, so neither press can have been taken while the
  // player was alive.
  controls().SetButton(Button::CameraToggle, true);
  controls().SetButton(Button::Crouch, true);
  RunFrames(1);
  EXPECT_FALSE(input().cameraTogglePressed);
  EXPECT_FALSE(input().cameraToggleHeld);
  EXPECT_EQ(input().movementInput, (engine::Vec2{0, 0}));
  EXPECT_EQ(walker().movementInput, (engine::Vec2{0, 0}));
  EXPECT_FALSE(stance().crouched);
}

// ---- The walker in the air -------------------------------------------------------------------

TEST_F(CameraSideTest, ATakeOffIsAJumpUntilTheLandingAndTheFallCountsFromTheHighestPoint) {
  RunFrames(2);
  // The capsule is moved by hand, without the jump control: the view state tells a jump from the
  // rise itself. Five steps lift it 1 m, and nothing counts as fallen while it is still going up.
  for (int frame = 0; frame < 5; ++frame) {
    capsule().Move({0, 0.2f, 0});
    RunFrames(1);
  }
  EXPECT_TRUE(view().jumping);
  EXPECT_FLOAT_EQ(view().fallingDistance, 0);
  for (int frame = 0; frame < 3; ++frame) {
    capsule().Move({0, -0.25f, 0});
    RunFrames(1);
  }
  // Three steps of 0.25 m down from the top make 0.75 m. The capsule is still about 0.25 m up, so
  // the jump is not over yet.
  EXPECT_NEAR(view().fallingDistance, 0.75f, 0.02f);
  EXPECT_TRUE(view().jumping);
  // The frame limit ends the loop if the ground is never met, and the assertion after it then
  // reports that. Landing clears both the jump and the fallen distance.
  for (int frame = 0; frame < 10 && !capsule().isGrounded(); ++frame) {
    capsule().Move({0, -0.25f, 0});
    RunFrames(1);
  }
  ASSERT_TRUE(capsule().isGrounded());
  EXPECT_FALSE(view().jumping);
  EXPECT_FLOAT_EQ(view().fallingDistance, 0);
}

TEST_F(CameraSideTest, SteppingOffALedgeFallsWithoutAJump) {
  RunFrames(2);
  // Setting the position directly is not taken for a take-off, unlike an upward Move of the
  // capsule. The fall then counts from this height: four steps of 0.25 m make 1 m, with the ground
  // still out of reach.
  player().SetPosition({0, 2, 0});  // a ledge's height without the ledge
  RunFrames(1);
  for (int frame = 0; frame < 4; ++frame) {
    capsule().Move({0, -0.25f, 0});
    RunFrames(1);
  }
  EXPECT_FALSE(view().jumping);
  EXPECT_NEAR(view().fallingDistance, 1.0f, 0.02f);
}

// ---- Weapon timing ---------------------------------------------------------------------------

TEST_F(CameraSideTest, ASwitchRecordsItsTimeAndAnUnswitchedGunCountsAsReadyFromTheStart) {
  // The switch time starts out further below zero than the gun's ready time, so the sum is already
  // past at time zero.
  EXPECT_LT(weapons().lastSwitchTime + rifle().readyTime, 0) << "ready at the level start";
  RunFrames(3);
  // A null weapon leaves the hand empty, which makes the next call a real change of weapon. The
  // frames before it move the clock on from the level start.
  weapons().SwitchTo(nullptr);
  EXPECT_EQ(weapons().CurrentWeapon(), nullptr);
  weapons().SwitchTo(&rifle());
  EXPECT_EQ(weapons().CurrentWeapon(), &rifle());
  EXPECT_FLOAT_EQ(weapons().lastSwitchTime, now());
}

}  // namespace
