/*
 * Drives a CapsuleMover frame by frame through a PhysicsWorld built from boxes and compares its
 * position, ground state and collision flags with hand-worked values. Two rigs supply the setting:
 * a flat floor to which tests add walls, steps and ceilings, and a tilted ramp. Both build their
 * ground before the mover, then pass Move a displacement in metres per frame, not a speed, with
 * gravity worked out by the test. Positions refer to the feet, so the radius and the skin width
 * enter the expected distances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <memory>
#include <vector>

#include "platform/engine/physics/capsule_mover.h"
#include "platform/engine/physics/physics_world.h"
#include "tests/engine/physics/level_builder.h"
#include "tests/support/math_expect.h"

namespace engine {
namespace {

using physics_test::AddBox;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;

// Radius 0.5, height 2, position at the feet; a 40 m floor with its top at y = 0.
class MoverOnFloor : public ::testing::Test {
 protected:
  MoverOnFloor() { floor = physics_test::AddFloor(world); }
  CapsuleMover& Spawn(const Vec3& feet, CapsuleMoverSettings settings = {}) {
    settings.center = {0, 1, 0};
    // The new mover is built before the old one is freed, so both capsules are briefly in the
    // world unless mover was reset first. References from an earlier Spawn end here.
    mover = std::make_unique<CapsuleMover>(world, feet, settings);
    return *mover;
  }
  // Walks with a constant per-frame displacement, with gravity, for `frames` frames; returns
  // the flags of every frame or-ed together.
  uint32_t Walk(const Vec3& perFrame, int frames) {
    uint32_t flags = 0;
    for (int i = 0; i < frames; ++i) {
      // On the ground the fall speed restarts, leaving one frame's gravity: 9.81 / 60 = 0.16 m/s,
      // or about 2.7 mm of downward press per frame. In the air it builds up.
      fallSpeed = (mover->isGrounded() ? 0.0f : fallSpeed) + kGravity * kDt;
      flags |= mover->Move(perFrame + Vec3{0, -fallSpeed * kDt, 0}, kDt);
    }
    return flags;
  }
  // Declared before mover and so destroyed after it: the mover's collider leaves this world when
  // the mover goes.
  PhysicsWorld world;
  ColliderHandle floor;
  std::unique_ptr<CapsuleMover> mover;
  float fallSpeed = 0;
};

TEST_F(MoverOnFloor, StandsStillWhereItWasPutForSixtyFrames) {
  CapsuleMover& player = Spawn({0, 0, 0});
  player.SetPosition({3, 0, -2});
  EXPECT_TRUE(player.isGrounded());
  for (int i = 0; i < 60; ++i) {
    const uint32_t flags = player.Move(Vec3{0}, kDt);
    EXPECT_TRUE(flags & kCollidedBelow);
  }
  EXPECT_VEC_NEAR(player.position(), (Vec3{3, 0, -2}), 1e-4f);
  EXPECT_TRUE(player.isGrounded());
  EXPECT_VEC_NEAR(player.velocity(), Vec3{0}, 1e-3f);
}

TEST_F(MoverOnFloor, NonFiniteInputLeavesItWhereItIs) {
  CapsuleMover& player = Spawn({1, 0, 1});
  // One bad component voids the whole move: the valid 0.1 in z must not be applied either.
  player.Move({std::nanf(""), 0, 0.1f}, kDt);
  player.Move({0, -std::numeric_limits<float>::infinity(), 0}, kDt);
  // A bad position throws, where a bad move is dropped silently.
  EXPECT_THROW(player.SetPosition({0, std::nanf(""), 0}), std::invalid_argument);
  EXPECT_VEC_NEAR(player.position(), (Vec3{1, 0, 1}), 1e-4f);
  EXPECT_TRUE(player.isGrounded());
}

TEST_F(MoverOnFloor, SetPositionTeleportsThroughWalls) {
  AddBox(world, {0, 1, 2}, {5, 1, 0.2f});
  CapsuleMover& player = Spawn({0, 0, 0});
  player.SetPosition({0, 0, 4});
  EXPECT_VEC_NEAR(player.position(), (Vec3{0, 0, 4}), 0.0f);
  // The capsule collider went with it: a ray finds it at its new place.
  const std::optional<QueryHit> hit = world.Raycast({0, 1, 10}, {0, 0, -1}, 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, player.collider());
  // The capsule's near side is at z = 4.5, which is 5.5 m from the ray's start at 10.
  EXPECT_NEAR(hit->distance, 5.5f, 0.01f);
}

TEST_F(MoverOnFloor, SlidesSidewaysWhenPushedDiagonallyIntoAWall) {
  AddBox(world, {0, 1, 2.5f}, {20, 1, 0.5f});  // face at z = 2
  CapsuleMover& player = Spawn({0, 0, 0});
  const uint32_t flags = Walk({0.1f, 0, 0.1f}, 40);
  // All 4 m of sideways motion kept; stopped a radius and a skin short of the face.
  EXPECT_NEAR(player.position().x, 4.0f, 0.05f);
  EXPECT_NEAR(player.position().z, 2.0f - 0.5f - player.settings().skinWidth, 0.01f);
  EXPECT_NEAR(player.position().y, 0.0f, 0.02f);
  EXPECT_TRUE(flags & kCollidedSides);
  EXPECT_TRUE(player.isGrounded());
}

TEST_F(MoverOnFloor, ClimbsLowStepsAndIsBlockedByHighOnes) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  // Sixty frames of 0.05 m end at z = 3, well onto the step, so a climb must cost no forward
  // travel; the blocked walk stops a radius and a skin before z = 1.
  for (const Case& c : {Case{0.25f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.stepHeight);
    const ColliderHandle step = AddBox(world, {0, c.stepHeight / 2, 3}, {3, c.stepHeight / 2, 2});  // z in [1, 5]
    CapsuleMover& player = Spawn({0, 0, 0});
    const uint32_t flags = Walk({0, 0, 0.05f}, 60);  // 3 m towards +z
    if (c.climbs) {
      EXPECT_NEAR(player.position().z, 3.0f, 0.02f);
      EXPECT_NEAR(player.position().y, c.stepHeight, 0.02f);
    } else {
      EXPECT_NEAR(player.position().z, 1.0f - 0.5f - player.settings().skinWidth, 0.01f);
      EXPECT_NEAR(player.position().y, 0.0f, 0.02f);
      EXPECT_TRUE(flags & kCollidedSides);
    }
    EXPECT_TRUE(player.isGrounded());
    // The old capsule and the old step would both stand in the next case's way.
    mover.reset();
    world.RemoveCollider(step);
  }
}

TEST_F(MoverOnFloor, FallsAndLandsReportingTheFallingDistance) {
  struct Case {
    const char* what;
    float startHeight;
    float jumpSpeed;       // m/s up at the start
    float expectedFall;    // m, from the highest point
  };
  // A jump peaks v^2 / 2g above its start: 25 / 19.62 = 1.27 m.
  const std::vector<Case> cases = {
      {"dropped from 3 m", 3.0f, 0.0f, 3.0f},
      {"jumped at 5 m/s", 0.0f, 5.0f, 25.0f / (2.0f * kGravity)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapsuleMover& player = Spawn({0, c.startHeight, 0});
    float velocityY = c.jumpSpeed;
    int frames = 0;
    bool landed = false;
    // landed holds for a single frame, so it is read after each move; the cap of 300 frames ends a
    // fall that reports no landing.
    while (!landed && frames < 300) {
      velocityY -= kGravity * kDt;
      player.Move({0, velocityY * kDt, 0}, kDt);
      if (player.isGrounded()) velocityY = 0.0f;
      landed = player.landed();
      ++frames;
    }
    ASSERT_TRUE(landed);
    EXPECT_TRUE(player.isGrounded());
    EXPECT_TRUE(player.collisionFlags() & kCollidedBelow);
    EXPECT_NEAR(player.position().y, 0.0f, 0.02f);
    // Stepped integration loses up to one frame's travel at the apex and at the landing.
    EXPECT_NEAR(player.fallDistance(), c.expectedFall, 0.1f);
    // Free fall time from the apex, plus the rise: sqrt(2h/g) + v/g.
    const float seconds = std::sqrt(2.0f * c.expectedFall / kGravity) + c.jumpSpeed / kGravity;
    EXPECT_NEAR(frames * kDt, seconds, 3 * kDt);
    // The next frame on the ground is not a second landing.
    player.Move({0, -kGravity * kDt * kDt, 0}, kDt);
    EXPECT_FALSE(player.landed());
  }
}

TEST_F(MoverOnFloor, JumpingIntoACeilingReportsAbove) {
  AddBox(world, {0, 3.0f, 0}, {3, 0.5f, 3});  // underside at y = 2.5
  CapsuleMover& player = Spawn({0, 0, 0});
  uint32_t flags = 0;
  for (int i = 0; i < 10; ++i) flags |= player.Move({0, 0.1f, 0}, kDt);
  EXPECT_TRUE(flags & kCollidedAbove);
  // Ten moves would lift it 1 m, but its top, 2 m above the feet, meets the underside at 2.5.
  EXPECT_NEAR(player.position().y, 0.5f - player.settings().skinWidth, 0.01f);
}

TEST_F(MoverOnFloor, PassesThroughWhatItIgnoresOrDoesNotCollideWith) {
  struct Case {
    const char* what;
    int boxLayer;
    bool ignorePair;
    LayerMask moverMask;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"solid box", 3, false, kAllLayers, false},
      {"ignored box", 3, true, kAllLayers, true},
      {"box on a layer the mover does not collide with", 3, false, ~LayerBit(3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ColliderHandle box = AddBox(world, {0, 1, 2}, {1, 1, 0.5f}, c.boxLayer);
    CapsuleMoverSettings settings;
    settings.collisionMask = c.moverMask;
    CapsuleMover& player = Spawn({0, 0, 0}, settings);
    // The pair needs the mover's collider handle, so it is set after Spawn and before the first
    // step.
    if (c.ignorePair) world.IgnoreCollision(player.collider(), box);
    Walk({0, 0, 0.1f}, 40);
    // Forty frames of 0.1 m make 4 m, so beyond 3.9 it went through without being held up; the
    // box's near face is at 1.5.
    EXPECT_EQ(player.position().z > 3.9f, c.passes) << "z " << player.position().z;
    if (!c.passes) {
      EXPECT_NEAR(player.position().z, 1.5f - 0.5f - player.settings().skinWidth, 0.01f);
    }
    mover.reset();
    world.RemoveCollider(box);
  }
}

TEST_F(MoverOnFloor, PushesItselfOutOfWhatItWasPutInto) {
  AddBox(world, {0.8f, 1, 0}, {0.5f, 1, 2});  // face at x = 0.3: 0.2 into the capsule
  CapsuleMover& player = Spawn({0, 0, 0});
  player.Move(Vec3{0}, kDt);
  // The capsule reached x = 0.5 and the face is at 0.3; the overlap of 0.2 has to be gone after
  // one move with no displacement.
  EXPECT_NEAR(player.position().x, -0.2f, 0.005f);
  EXPECT_NEAR(player.position().y, 0.0f, 0.01f);
}

TEST_F(MoverOnFloor, ItsCapsuleIsAColliderOnItsLayerThatQueriesHit) {
  int playerObject = 0;
  CapsuleMoverSettings settings;
  settings.layer = 8;
  settings.owner = &playerObject;
  CapsuleMover& player = Spawn({0, 0, 5}, settings);
  const std::optional<QueryHit> hit = world.Raycast({0, 1, 0}, {0, 0, 1}, 10.0f, LayerBit(8));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, player.collider());
  EXPECT_EQ(hit->owner, &playerObject);
  EXPECT_NEAR(hit->distance, 4.5f, 0.01f);
  // With the capsule's layer and the floor's masked out, the ray has nothing left to hit.
  EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 1}, 10.0f, ~LayerBit(8) & ~LayerBit(0)));

  mover.reset();
  EXPECT_FALSE(world.IsValid(hit->collider));
}

// A 12 m ramp descending towards +z at a slope, with the capsule placed on its middle.
struct Ramp {
  explicit Ramp(float slopeDegrees) : degrees(slopeDegrees) {
    // A positive turn about the right axis lowers the +z end and leans the normal towards +z.
    const Quat tilt = AngleAxis(degrees, kRight);
    AddBox(world, {0, 0, 0}, {3, 0.5f, 6}, 0, tilt);
    const Vec3 normal = tilt * kUp;
    CapsuleMoverSettings settings;
    settings.center = {0, 1, 0};
    // Bottom sphere touching the ramp's top face above its centre.
    const Vec3 sphereCentre = normal * 0.5f + normal * (0.5f + settings.skinWidth);
    // The bottom sphere's centre is 0.5 m above the feet, so that much is taken off straight down,
    // not along the normal: the capsule stays upright on the slope.
    mover = std::make_unique<CapsuleMover>(world, sphereCentre - Vec3{0, 0.5f, 0}, settings);
    start = mover->position();
  }
  // Frames of walking by `perFrame` under gravity; false if any frame ended off the ground.
  bool Walk(const Vec3& perFrame, int frames) {
    bool alwaysGrounded = true;
    for (int i = 0; i < frames; ++i) {
      speed = (mover->isGrounded() ? 0.0f : speed) + kGravity * kDt;
      mover->Move(perFrame + Vec3{0, -speed * kDt, 0}, kDt);
      alwaysGrounded = alwaysGrounded && mover->isGrounded();
    }
    return alwaysGrounded;
  }
  // Has to agree with the slope limit in the mover's default settings, which Ramp leaves alone;
  // exactly 45 counts as walkable.
  bool walkable() const { return degrees <= 45.0f; }

  float degrees;
  PhysicsWorld world;
  std::unique_ptr<CapsuleMover> mover;
  Vec3 start{};
  float speed = 0;
};

const float kSlopes[] = {30.0f, 45.0f, 60.0f};

TEST(MoverOnRampTest, StandsOnWalkableSlopesAndSlidesOffSteepOnes) {
  for (float degrees : kSlopes) {
    SCOPED_TRACE(degrees);
    Ramp ramp(degrees);
    EXPECT_EQ(ramp.mover->isGrounded(), ramp.walkable());
    ramp.Walk(Vec3{0}, 60);
    if (ramp.walkable()) {
      EXPECT_VEC_NEAR(ramp.mover->position(), ramp.start, 0.01f);
      EXPECT_TRUE(ramp.mover->isGrounded());
    } else {
      EXPECT_GT(ramp.mover->position().z - ramp.start.z, 0.5f);  // down the slope
      EXPECT_FALSE(ramp.mover->isGrounded());
    }
  }
}

TEST(MoverOnRampTest, WalksUpWalkableSlopesOnly) {
  for (float degrees : kSlopes) {
    SCOPED_TRACE(degrees);
    Ramp ramp(degrees);
    ramp.Walk({0, 0, -0.05f}, 40);  // 2 m uphill
    const float rise = ramp.mover->position().y - ramp.start.y;
    if (ramp.walkable()) {
      // Walking keeps its horizontal length on a slope, so 2 m uphill climbs 2 tan(30) = 1.15 m or
      // 2 tan(45) = 2 m.
      EXPECT_NEAR(rise, 2.0f * std::tan(glm::radians(degrees)), 0.1f);
    } else {
      // One-sided, because sliding back below the start is allowed too.
      EXPECT_LT(rise, 0.05f);
    }
  }
}

TEST(MoverOnRampTest, StaysOnWalkableSlopesWalkingDown) {
  for (float degrees : {30.0f, 45.0f}) {
    SCOPED_TRACE(degrees);
    Ramp ramp(degrees);
    // At 45 degrees the ground drops 0.05 m per frame while gravity from rest covers under 3 mm,
    // so staying grounded depends on Move itself following the slope down.
    EXPECT_TRUE(ramp.Walk({0, 0, 0.05f}, 40));  // 2 m downhill
    EXPECT_NEAR(ramp.start.y - ramp.mover->position().y, 2.0f * std::tan(glm::radians(degrees)), 0.1f);
  }
}

}  // namespace
}  // namespace engine
