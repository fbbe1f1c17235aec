#pragma once
// The player's capsule as a component: an upright capsule moved by sweeps (CapsuleMover) that
// slides along walls, steps up low ledges, stands on slopes and reports landing. The object's
// transform follows the capsule.
//
// Gravity and jumping are the caller's: keep a velocity, pass velocity * deltaTime to Move every
// frame (see capsule_mover.h).
//
// Teleports: a write of the object's world position by other code (a game's level controller
// puts the player on a spawn marker) is seen as a transform that differs from what the
// controller last wrote, and moves the capsule there without sweeping, before the next query,
// fixed step or Move. Its velocity, landing and fall are reset.
//
// The controller is a Collider: queries hit it (the hit names it), IgnoreCollision works with it,
// and trigger colliders report it entering and leaving.

#include <cstdint>
#include <memory>

#include "platform/engine/physics/capsule_mover.h"
#include "platform/engine/physics/colliders.h"

namespace engine {

class CharacterController final : public Collider {
 public:
  // Scene settings, read when the controller is first enabled.
  float radius = 0.5f;       // m, > 0
  float height = 2.0f;       // tip to tip, m
  float stepOffset = 0.3f;   // highest ledge climbed without jumping, m
  float slopeLimit = 45.0f;  // steepest slope stood on and walked up, degrees
  float skinWidth = 0.01f;   // gap kept between the capsule and the level, m
  LayerMask collisionMask = kAllLayers;  // layers that block the capsule

  CharacterController() = default;
  ~CharacterController() override;

  // Moves by `displacement` (m) as far as the level allows and puts the object there. Returns
  // the CollisionFlags bits (sides, above, below). Does nothing (returns kCollidedNone) while the
  // controller is not in the world.
  uint32_t Move(const Vec3& displacement);

  // On standable ground within the skin and a small probe below.
  bool isGrounded() const;
  // Of the last Move.
  uint32_t collisionFlags() const;
  // m/s over the last Move's frame time.
  Vec3 velocity() const;
  // True after the Move that turned airborne into grounded; fallDistance() is the height (m)
  // dropped from the highest point of that flight.
  bool landed() const;
  float fallDistance() const;

  static void Describe(Describer<CharacterController>& d);

 protected:
  ColliderShape MakeShape() const override;
  ColliderHandle CreateInWorld(PhysicsWorld& world) override;
  void FollowTransform(PhysicsWorld& world, bool force) override;
  void RemoveFromWorld(PhysicsWorld& world) override;

 private:
  void WritePosition();

  std::unique_ptr<CapsuleMover> mover_;
  Vec3 written_{0, 0, 0};  // the transform's world position as the controller last left it
};

}  // namespace engine
