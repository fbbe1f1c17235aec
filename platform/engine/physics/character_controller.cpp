#include "platform/engine/physics/character_controller.h"

#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/physics_service.h"

namespace engine {

CharacterController::~CharacterController() = default;

ColliderShape CharacterController::MakeShape() const { return CapsuleShape{radius, height}; }

ColliderHandle CharacterController::CreateInWorld(PhysicsWorld& world) {
  CapsuleMoverSettings settings;
  settings.radius = radius;
  settings.height = height;
  settings.center = center;
  settings.stepOffset = stepOffset;
  settings.slopeLimit = slopeLimit;
  settings.skinWidth = skinWidth;
  settings.layer = object().layer();
  settings.collisionMask = collisionMask;
  settings.owner = static_cast<Collider*>(this);
  settings.userId = PhysicsService::kComponentColliderId;
  mover_ = std::make_unique<CapsuleMover>(world, transform().position(), settings);
  // The player is what trigger volumes report.
  world.SetTracked(mover_->collider(), true);
  written_ = transform().position();
  return mover_->collider();
}

void CharacterController::FollowTransform(PhysicsWorld& world, bool force) {
  if (!mover_) return;
  const Vec3 position = transform().position();
  // Anything but our own last write is someone putting the player somewhere.
  if (force || position != written_) {
    try {
      mover_->SetPosition(position);
    } catch (const std::invalid_argument& refused) {
      WarnOnce(refused.what());
    }
    written_ = position;
  }
  try {
    world.SetLayer(mover_->collider(), object().layer());
  } catch (const std::invalid_argument& refused) {
    WarnOnce(refused.what());
  }
}

void CharacterController::RemoveFromWorld(PhysicsWorld&) { mover_.reset(); }

void CharacterController::WritePosition() {
  transform().SetPosition(mover_->position());
  // Read back rather than taken from the mover: under a parent the round trip through local
  // space is not exact, and a stale comparison would look like a teleport every frame.
  written_ = transform().position();
}

uint32_t CharacterController::Move(const Vec3& displacement) {
  if (!mover_ || !inWorld()) return kCollidedNone;
  // Everything the sweeps may meet, this capsule's own teleport included, at its current place.
  service()->SyncTransforms();
  const uint32_t flags = mover_->Move(displacement, runtime().clock().deltaTime());
  WritePosition();
  return flags;
}

bool CharacterController::isGrounded() const { return mover_ && mover_->isGrounded(); }
uint32_t CharacterController::collisionFlags() const { return mover_ ? mover_->collisionFlags() : kCollidedNone; }
Vec3 CharacterController::velocity() const { return mover_ ? mover_->velocity() : Vec3{0, 0, 0}; }
bool CharacterController::landed() const { return mover_ && mover_->landed(); }
float CharacterController::fallDistance() const { return mover_ ? mover_->fallDistance() : 0.0f; }

void CharacterController::Describe(Describer<CharacterController>& d) {
  d.Field("center", static_cast<Vec3 CharacterController::*>(&Collider::center));
  d.Field("radius", &CharacterController::radius, kNonNegative);
  d.Field("height", &CharacterController::height, kNonNegative);
  d.Field("stepOffset", &CharacterController::stepOffset);
  d.Field("slopeLimit", &CharacterController::slopeLimit);
  d.Field("skinWidth", &CharacterController::skinWidth, kNonNegative);
  d.Field("collisionMask", &CharacterController::collisionMask);
}

}  // namespace engine
