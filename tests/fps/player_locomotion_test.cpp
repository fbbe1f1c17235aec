// The player on its feet: walking and sprinting from the controls, gravity, jumps, walls and the
// pause, on a small range with the real capsule and physics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/audio/silent_audio.h"
#include "platform/engine/boot/engine_setup.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/fps/fps_components.h"
#include "platform/fps/player_hit_log.h"
#include "platform/fps/player_locomotion.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/touch/touch_input.h"
#include "tests/support/math_expect.h"
#include "tests/support/player_rig.h"
#include "tests/support/runtime_fixture.h"

namespace {

// The player stands at the origin facing +z on a 40 m floor whose top is at y 0. A wall crosses
// the floor 5 m ahead (its near face at z 4.75, x -10..10); a 2 m high block stands off to the
// left (x -16..-12, z -12..-8, its top at y 2); a canopy on the right hangs 2.3 m over the floor
// (x 12..16, z -12..-8).
nlohmann::json WalkingRange() {
  nlohmann::json objects = nlohmann::json::parse(R"([
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [40, 1, 40], "isStatic": true}]},
  {"name": "Wall", "position": [0, 1.5, 5],
   "components": [{"type": "BoxCollider", "size": [20, 3, 0.5], "isStatic": true}]},
  {"name": "Block", "position": [-14, 1, -10],
   "components": [{"type": "BoxCollider", "size": [4, 2, 4], "isStatic": true}]},
  {"name": "Canopy", "position": [14, 2.55, -10],
   "components": [{"type": "BoxCollider", "size": [4, 0.5, 4], "isStatic": true}]}
])");
  // The player alone: capsule, walker, stance, controls, locomotion and view state.
  testsupport::PlayerRig rig;
  rig.locomotion = true;
  rig.character = false;
  rig.rigParts = false;
  objects.push_back(rig.Player());
  return {{"objects", objects}};
}

// Where the capsule rests against the wall: its face, less the radius and the skin.
constexpr float kAgainstWall = 4.75f - 0.4f - 0.01f;

class LocomotionTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    engine::RegisterEngineComponents();
    fps::RegisterFpsComponents();
    RuntimeTest::SetUp();
    WriteScene("WalkingRange", WalkingRange().dump());
    Start("WalkingRange");
    RunFrames(5);  // settled on the floor
  }
  void PrepareRuntime(engine::Runtime& runtime) override {
    engine::AddEngineServices(runtime, {engine::AudioBackendChoice::Silent});
  }

  engine::Transform& player() { return Object("Player").transform(); }
  engine::CharacterController& capsule() { return Get<engine::CharacterController>("Player"); }
  fps::WalkerStance& stance() { return Get<fps::WalkerStance>("Player"); }
  fps::WalkerViewState& view() { return Get<fps::WalkerViewState>("Player"); }
  fps::PlayerLocomotion& locomotion() { return Get<fps::PlayerLocomotion>("Player"); }
  touch::TouchInput& controls() { return touch::Input(runtime()); }

  void Stick(float x, float y) {
    controls().FeedAxis(touch::Axis::MoveX, x);
    controls().FeedAxis(touch::Axis::MoveY, y);
  }
  void Face(float yaw) { player().SetRotation(engine::Euler(0, yaw, 0)); }
  void PressJump() {
    controls().SetButton(touch::Button::Jump, true);
    RunFrames(1);
    controls().SetButton(touch::Button::Jump, false);
  }
};

// ---- Walking and sprinting ---------------------------------------------------------------------

struct PaceCase {
  const char* name;
  engine::Vec2 stick;
  float yaw;  // degrees the player faces
  bool sprint;
  bool crouched;
  bool prone;
  engine::Vec3 perSecond;  // m moved in one second
};

class PaceTest : public LocomotionTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PaceTest, MovesAtTheStancesSpeedRelativeToTheFacing) {
  const PaceCase& c = GetParam();
  // Room to move one second in any direction without meeting the wall or the block.
  player().SetPosition({8, 0, -3});
  Face(c.yaw);
  stance().crouched = c.crouched;
  stance().prone = c.prone;
  RunFrames(2);
  Stick(c.stick.x, c.stick.y);
  if (c.sprint) controls().SetButton(touch::Button::Sprint, true);
  const engine::Vec3 start = player().position();
  RunFrames(60);
  EXPECT_VEC_NEAR(player().position() - start, c.perSecond, 0.02f);
  EXPECT_TRUE(capsule().isGrounded());
}

constexpr float kDiagonal = 4.0f * 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Cases, PaceTest,
    ::testing::Values(
        PaceCase{"WalkForward", {0, 1}, 0, false, false, false, {0, 0, 4}},
        PaceCase{"WalkBack", {0, -1}, 0, false, false, false, {0, 0, -4}},
        PaceCase{"StrafeRight", {1, 0}, 0, false, false, false, {4, 0, 0}},
        PaceCase{"ForwardFacingRight", {0, 1}, 90, false, false, false, {4, 0, 0}},
        PaceCase{"ForwardFacingBack", {0, 1}, 180, false, false, false, {0, 0, -4}},
        PaceCase{"DiagonalNoFaster", {1, 1}, 0, false, false, false, {kDiagonal, 0, kDiagonal}},
        PaceCase{"HalfStick", {0, 0.5f}, 0, false, false, false, {0, 0, 2}},
        PaceCase{"SprintForward", {0, 1}, 0, true, false, false, {0, 0, 6.5f}},
        PaceCase{"SprintStrafingWalks", {1, 0}, 0, true, false, false, {4, 0, 0}},
        PaceCase{"SprintBackWalks", {0, -1}, 0, true, false, false, {0, 0, -4}},
        PaceCase{"Crouched", {0, 1}, 0, false, true, false, {0, 0, 2}},
        PaceCase{"CrouchedSprintStaysSlow", {0, 1}, 0, true, true, false, {0, 0, 2}},
        PaceCase{"Prone", {0, 1}, 0, false, false, true, {0, 0, 1}},
        PaceCase{"NoInput", {0, 0}, 0, true, false, false, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PaceCase>& param) { return std::string(param.param.name); });

// ---- Gravity, ledges and jumps ------------------------------------------------------------------

TEST_F(LocomotionTest, FallsWithGravityAndStopsAtTerminalSpeed) {
  player().SetPosition({8, 20, -3});
  RunFrames(30);
  // Each frame adds g * dt of speed before it moves: after n frames the drop is
  // g dt^2 n (n + 1) / 2 = 9.81 / 3600 * 465 = 1.267 m.
  EXPECT_NEAR(player().position().y, 20 - 1.267f, 0.01f);
  EXPECT_NEAR(capsule().velocity().y, -9.81f * 30 / 60, 0.01f);

  locomotion().terminalSpeed = 6;
  RunFrames(30);
  EXPECT_NEAR(capsule().velocity().y, -6, 1e-3f);
  EXPECT_FALSE(capsule().isGrounded());
}

TEST_F(LocomotionTest, WalksOffALedgeFallsAndLandsGroundedAgain) {
  player().SetPosition({-14, 2, -10});
  RunFrames(3);
  ASSERT_TRUE(capsule().isGrounded()) << "stands on the block";
  Stick(0, 1);

  bool leftTheLedge = false;
  bool landed = false;
  float landingFall = 0;
  float viewFall = 0;  // the most the camera side saw dropped
  for (int frame = 0; frame < 180 && !landed; ++frame) {
    RunFrames(1);
    leftTheLedge = leftTheLedge || !capsule().isGrounded();
    viewFall = std::max(viewFall, view().fallingDistance);
    if (capsule().landed()) {
      landed = true;
      landingFall = capsule().fallDistance();
    }
  }
  ASSERT_TRUE(leftTheLedge);
  ASSERT_TRUE(landed);
  EXPECT_NEAR(landingFall, 2, 0.05f) << "the whole height of the block";
  // The view saw the drop up to the frame before the landing, the last 0.1 m or so short.
  EXPECT_NEAR(viewFall, 1.9f, 0.1f);
  EXPECT_NEAR(player().position().y, 0, 0.02f);
  EXPECT_GT(player().position().z, -8) << "carried on past the edge";
  EXPECT_FALSE(view().jumping) << "walking off is no jump";

  Stick(0, 0);
  RunFrames(30);
  EXPECT_TRUE(capsule().isGrounded());
  EXPECT_NEAR(player().position().y, 0, 0.02f);
  EXPECT_FLOAT_EQ(view().fallingDistance, 0);
}

TEST_F(LocomotionTest, JumpsOnceFromTheFloorAndLandsOnIt) {
  player().SetPosition({8, 0, -3});
  RunFrames(3);
  const float floor = player().position().y;

  PressJump();
  EXPECT_TRUE(view().jumping);
  EXPECT_GT(player().position().y, floor);

  float apex = floor;
  int airFrames = 1;
  for (; airFrames < 120 && !capsule().isGrounded(); ++airFrames) {
    if (airFrames == 10) PressJump();  // no second jump from the air
    else RunFrames(1);
    apex = std::max(apex, player().position().y);
    if (!capsule().isGrounded()) {
      EXPECT_TRUE(view().jumping);
    }
  }
  ASSERT_TRUE(capsule().isGrounded());
  // v^2 / 2g = 4.5^2 / 19.62 = 1.03 m up, and 2v / g = 0.92 s (55 frames) in the air.
  EXPECT_NEAR(apex - floor, 1.03f, 0.05f);
  EXPECT_NEAR(airFrames, 55, 3);
  EXPECT_NEAR(player().position().y, floor, 0.02f);
  RunFrames(1);
  EXPECT_FALSE(view().jumping);

  // Grounded again, the next press jumps.
  PressJump();
  EXPECT_TRUE(view().jumping);
}

TEST_F(LocomotionTest, ALowCeilingEndsTheRise) {
  // The canopy 2.3 m over a capsule 1.8 m tall: only 0.5 m of the jump fits.
  player().SetPosition({14, 0, -10});
  RunFrames(3);
  PressJump();
  float apex = 0;
  int airFrames = 1;
  for (; airFrames < 120 && !capsule().isGrounded(); ++airFrames) {
    RunFrames(1);
    apex = std::max(apex, player().position().y);
  }
  EXPECT_NEAR(apex, 0.5f, 0.05f);
  ASSERT_TRUE(capsule().isGrounded());
  // Up 0.5 m in 0.13 s, then straight down from rest in 0.32 s: about 27 frames. Pressed
  // against the canopy until the jump's speed ran out it would be near 47.
  EXPECT_NEAR(airFrames, 27, 4);
}

// ---- The pause -------------------------------------------------------------------------------

TEST_F(LocomotionTest, NothingMovesAtTimeScaleZero) {
  player().SetPosition({8, 3, -3});
  RunFrames(5);
  runtime().clock().SetTimeScale(0);
  RunFrames(1);
  const engine::Vec3 frozen = player().position();
  Stick(0, 1);
  controls().SetButton(touch::Button::Sprint, true);
  RunFrames(60);
  EXPECT_VEC_NEAR(player().position(), frozen, 1e-6f) << "neither the stick nor gravity";

  // Unpaused, the fall carries on where it stopped.
  runtime().clock().SetTimeScale(1);
  RunFrames(2);
  EXPECT_LT(player().position().y, frozen.y);
}

// ---- Walls -------------------------------------------------------------------------------------

TEST_F(LocomotionTest, StopsAtAWallHeadOn) {
  Stick(0, 1);
  RunFrames(180);
  EXPECT_NEAR(player().position().z, kAgainstWall, 0.02f);
  EXPECT_NEAR(player().position().x, 0, 1e-3f);
  EXPECT_TRUE(capsule().isGrounded());
}

TEST_F(LocomotionTest, SlidesAlongAWallMetAtAnAngle) {
  Face(45);
  Stick(0, 1);
  RunFrames(120);  // at the wall after about 1.5 m of forward travel
  ASSERT_NEAR(player().position().z, kAgainstWall, 0.02f);
  const float x = player().position().x;
  RunFrames(60);
  EXPECT_NEAR(player().position().z, kAgainstWall, 0.02f);
  // The part of the walk along the wall remains: 4 m/s * cos 45.
  EXPECT_NEAR(player().position().x - x, kDiagonal, 0.1f);
}

}  // namespace

namespace {

// The hit log tells a walking player from a standing one by the capsule's own speed.
TEST_F(LocomotionTest, AHitWhileWalkingIsLoggedAsMovingAndOneStandingStillAsStill) {
  fps::Damage hit;
  hit.amount = 1;
  EXPECT_FALSE(fps::DescribePlayerHit(Object("Player"), hit, 0).moving);
  Stick(0, 1);
  RunFrames(30);
  EXPECT_TRUE(fps::DescribePlayerHit(Object("Player"), hit, 0).moving);
  Stick(0, 0);
  RunFrames(30);
  EXPECT_FALSE(fps::DescribePlayerHit(Object("Player"), hit, 0).moving);
}

}  // namespace
