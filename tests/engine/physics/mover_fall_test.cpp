// Falls and landings as the camera's landing dip and the walker's falling distance see them:
// the capsule stops being grounded as soon as it leaves a ledge, a landing reports the height
// dropped from the highest point since it last stood, and a teleport is never a fall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/physics/capsule_mover.h"
#include "platform/engine/physics/physics_world.h"
#include "tests/engine/physics/level_builder.h"

namespace engine {
namespace {

using physics_test::AddBox;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
constexpr float kRadius = 0.5f;

// A 40 m floor with its top at y = 0 and a mover of radius 0.5, height 2, its position at the
// feet. Drives it as the player's walker does: a kept vertical velocity that presses down at
// 1 m/s on the ground and gains gravity in the air, velocity * dt handed to Move.
class MoverFalls : public ::testing::Test {
 protected:
  MoverFalls() { physics_test::AddFloor(world); }
  CapsuleMover& Spawn(const Vec3& feet) {
    CapsuleMoverSettings settings;
    settings.radius = kRadius;
    settings.center = {0, 1, 0};
    mover = std::make_unique<CapsuleMover>(world, feet, settings);
    return *mover;
  }
  // One frame: jumps with `jumpSpeed` (m/s) if asked and grounded. Counts landings and keeps the
  // last one's fall.
  void Frame(const Vec3& walk, float jumpSpeed = 0.0f) {
    if (mover->isGrounded()) {
      velocityY = jumpSpeed > 0.0f ? jumpSpeed : -1.0f;
    } else {
      velocityY -= kGravity * kDt;
    }
    mover->Move(Vec3{walk.x, velocityY, walk.z} * kDt, kDt);
    if (mover->landed()) {
      ++landings;
      lastFall = mover->fallDistance();
    }
  }

  PhysicsWorld world;
  std::unique_ptr<CapsuleMover> mover;
  float velocityY = 0;
  int landings = 0;
  float lastFall = 0;
};

struct FallCase {
  const char* what;
  float ledgeHeight;   // m; 0 for the plain floor. The ledge's top spans z in [-4, 0].
  float startZ;        // m, on the ledge (or the floor)
  Vec3 walk;           // horizontal velocity, m/s
  float jumpSpeed;     // m/s up on the first frame, 0 for none
  float expectedFall;  // m, hand-computed: ledge height plus v^2 / 2g for a jump
};

TEST_F(MoverFalls, ReportsTheDropFromTheHighestPointSinceItStood) {
  const std::vector<FallCase> cases = {
      {"walks off a 0.5 m ledge", 0.5f, -1.0f, {0, 0, 3}, 0.0f, 0.5f},
      {"walks off a 1 m ledge", 1.0f, -1.0f, {0, 0, 3}, 0.0f, 1.0f},
      {"walks off a 3 m ledge", 3.0f, -1.0f, {0, 0, 3}, 0.0f, 3.0f},
      {"runs off a 1 m ledge", 1.0f, -1.0f, {0, 0, 6}, 0.0f, 1.0f},
      {"walks off a 1 m ledge at an angle", 1.0f, -1.0f, {2, 0, 2}, 0.0f, 1.0f},
      {"jumps on the spot at 5 m/s", 0.0f, 0.0f, {0, 0, 0}, 5.0f, 25.0f / (2.0f * kGravity)},
      {"jumps at 4 m/s while walking", 0.0f, 0.0f, {0, 0, 3}, 4.0f, 16.0f / (2.0f * kGravity)},
      {"jumps off a 1 m ledge at 4 m/s", 1.0f, -0.3f, {0, 0, 3}, 4.0f, 1.0f + 16.0f / (2.0f * kGravity)},
  };
  for (const FallCase& c : cases) {
    SCOPED_TRACE(c.what);
    ColliderHandle ledge{};
    if (c.ledgeHeight > 0.0f) ledge = AddBox(world, {0, c.ledgeHeight / 2, -2}, {6, c.ledgeHeight / 2, 2});
    CapsuleMover& player = Spawn({0, c.ledgeHeight, c.startZ});
    ASSERT_TRUE(player.isGrounded());
    landings = 0;
    velocityY = 0;

    float furthestGroundedPastEdge = 0.0f;  // m beyond z = 0 while still on the ledge's top
    int frames = 0;
    for (; frames < 300 && landings == 0; ++frames) {
      Frame(c.walk, frames == 0 ? c.jumpSpeed : 0.0f);
      if (c.ledgeHeight > 0.0f && player.isGrounded() && player.position().y > c.ledgeHeight / 2) {
        furthestGroundedPastEdge = std::max(furthestGroundedPastEdge, player.position().z);
      }
    }
    ASSERT_EQ(landings, 1);
    EXPECT_NEAR(player.position().y, 0.0f, 0.02f);
    // Stepped integration loses up to one frame's travel at the apex and at the landing.
    EXPECT_NEAR(lastFall, c.expectedFall, 0.1f);
    // Its axis may pass the edge a little before it drops, not roll half a radius over it.
    EXPECT_LT(furthestGroundedPastEdge, kRadius / 2);

    // Walking on over the floor is no second landing.
    for (int i = 0; i < 30; ++i) Frame(c.walk);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(player.isGrounded());

    mover.reset();
    if (c.ledgeHeight > 0.0f) world.RemoveCollider(ledge);
  }
}

TEST_F(MoverFalls, AnEdgeFarUnderItsRimHoldsItOnlyWhenItIsNotWalkingOff) {
  // Axis 0.2 m past the edge of a 1 m ledge (z <= 0), the bottom sphere resting on that edge.
  struct Case {
    const char* what;
    Vec3 walk;  // m/s
    bool staysUp;
  };
  const std::vector<Case> cases = {
      {"standing still", {0, 0, 0}, true},
      {"walking back onto the ledge", {0, 0, -2}, true},
      {"walking along the edge", {2, 0, 0}, true},
      {"walking away from it", {0, 0, 2}, false},
  };
  AddBox(world, {0, 0.5f, -2}, {6, 0.5f, 2});
  // Bottom sphere touching the edge: its centre sqrt(r^2 - 0.2^2) above it, plus the skin.
  const float feet = 1.0f + std::sqrt(kRadius * kRadius - 0.04f) + 0.01f - kRadius;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapsuleMover& player = Spawn({0, feet, 0.2f});
    ASSERT_TRUE(player.isGrounded());
    landings = 0;
    velocityY = 0;
    for (int i = 0; i < 3; ++i) Frame(c.walk);
    EXPECT_EQ(player.isGrounded(), c.staysUp);
    if (c.staysUp) {
      // Still on the edge or back up on the top, not rolled down it.
      EXPECT_GT(player.position().y, feet - 0.02f);
    }
    EXPECT_EQ(landings, 0);
    mover.reset();
  }
}

TEST_F(MoverFalls, WalksDownAStairWithoutFalling) {
  AddBox(world, {0, 0.125f, -2}, {6, 0.125f, 2});  // 0.25 m, under the 0.3 m step offset
  CapsuleMover& player = Spawn({0, 0.25f, -1});
  bool alwaysGrounded = true;
  for (int i = 0; i < 40; ++i) {
    Frame({0, 0, 3});
    alwaysGrounded = alwaysGrounded && player.isGrounded();
  }
  EXPECT_TRUE(alwaysGrounded);
  EXPECT_EQ(landings, 0);
  EXPECT_NEAR(player.position().y, 0.0f, 0.02f);
  EXPECT_GT(player.position().z, 0.9f);
}

TEST_F(MoverFalls, ATeleportIsNeverAFall) {
  struct Case {
    const char* what;
    float fromY;    // feet before the teleport: 0 standing on the floor, higher is mid-fall
    float toY;      // feet the spawn point asks for
    bool falls;     // a real drop after the teleport
  };
  const std::vector<Case> cases = {
      {"onto the floor", 0.0f, 0.0f, false},
      {"5 cm into the floor", 0.0f, -0.05f, false},
      {"into the floor in the middle of a fall", 4.0f, -0.05f, false},
      {"onto the floor in the middle of a fall", 4.0f, 0.0f, false},
      {"1.5 m above the floor", 0.0f, 1.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapsuleMover& player = Spawn({0, c.fromY, 0});
    velocityY = 0;
    for (int i = 0; i < 10; ++i) Frame(Vec3{0});
    landings = 0;
    player.SetPosition({3, c.toY, -2});
    EXPECT_FALSE(player.landed());
    // A spawn on or in the floor stands there at once.
    if (!c.falls) {
      EXPECT_TRUE(player.isGrounded());
    }
    for (int i = 0; i < 60; ++i) Frame(Vec3{0});
    EXPECT_NEAR(player.position().y, 0.0f, 0.02f);
    EXPECT_TRUE(player.isGrounded());
    EXPECT_EQ(landings, c.falls ? 1 : 0);
    if (c.falls) {
      EXPECT_NEAR(lastFall, c.toY, 0.05f);
    }
    mover.reset();
  }
}

}  // namespace
}  // namespace engine
