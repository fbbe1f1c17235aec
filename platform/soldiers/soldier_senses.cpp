/*
 * Answers whether a point lies in view, whether the line to a target is free and whether a shot is
 * heard, keeping no state between calls. FireShot traces bullets with the same mask, so what
 * blocks sight also blocks shots.
 */
#include "platform/soldiers/soldier_senses.h"

#include <cmath>

#include "platform/engine/physics/physics_service.h"
#include "platform/fps/layers.h"
#include "platform/fps/weapon_set.h"

namespace soldiers {

engine::LayerMask SoldierSightMask() {
  namespace layers = fps::layers;
  return engine::LayerBit(layers::kLevelGeometry) | engine::LayerBit(layers::kPlayerBody) |
         engine::LayerBit(layers::kPlayerLean);
}

bool InSightCone(const engine::Vec3& eye, const engine::Vec3& forward, const engine::Vec3& point, float range,
                 float coneDegrees) {
  const engine::Vec3 toPoint = point - eye;
  // Range uses the full 3D distance, while the angle below ignores height.
  if (glm::length(toPoint) > range) return false;
  const engine::Vec3 flatTo{toPoint.x, 0, toPoint.z};
  const engine::Vec3 flatForward{forward.x, 0, forward.z};
  // Straight above or below the eye there is no ground direction to measure.
  if (glm::length(flatTo) < 1e-4f) return true;
  if (glm::length(flatForward) < 1e-4f) return false;
  // A 120 degree cone allows 60 to either side.
  return engine::Angle(flatForward, flatTo) <= coneDegrees * 0.5f;
}

bool ClearLineTo(engine::PhysicsService* physics, const engine::Vec3& eye, const engine::Vec3& aim,
                 const engine::SceneObject& target) {
  if (!physics) return true;
  const std::optional<engine::PhysicsHit> hit = physics->Linecast(eye, aim, SoldierSightMask());
  if (!hit) return true;
  // A collider outside the scene's objects is a wall like any other.
  return hit->transform && hit->transform->IsChildOf(target.transform());
}

bool HearsShot(const fps::WeaponSet* weapons, float now, float distance, float range) {
  const fps::WeaponBehavior* gun = weapons ? weapons->CurrentWeapon() : nullptr;
  if (!gun || gun->silentShots || distance > range) return false;
  // A shot started at 5.0 is heard from 5.0 up to, but not at, 6.0.
  return now >= gun->shootStartTime && now < gun->shootStartTime + kShotHeardSeconds;
}

}  // namespace soldiers
