#include "platform/soldiers/soldier_shot.h"

#include "platform/engine/physics/physics_service.h"
#include "platform/fps/damage_receiver.h"
#include "platform/soldiers/soldier_senses.h"

#include <algorithm>

namespace soldiers {
namespace {

// How much harder a smaller target is to hit, as factors on the spread.
constexpr float kCrouchedSpread = 1.4f;
constexpr float kProneSpread = 2.0f;
constexpr float kHeadOnlySpread = 2.0f;
// Hit a moment ago, a soldier's shots stray this much wider: under fire it loses its aim.
constexpr float kShakenSpread = 2.0f;
// A perfectly steady aim still shakes this much of the base spread.
constexpr float kSteadiestSpread = 0.5f;

}  // namespace

float ShotSpread(const AimSkill& skill, const AimConditions& conditions) {
  float spread = std::max(0.0f, skill.spreadDegrees);
  if (conditions.stance == fps::PlayerStance::kCrouched) spread *= kCrouchedSpread;
  if (conditions.stance == fps::PlayerStance::kProne) spread *= kProneSpread;
  if (conditions.chestHidden) spread *= kHeadOnlySpread;
  if (conditions.shaken) spread *= kShakenSpread;
  if (skill.steadyAimSeconds > 0) {
    const float steady = std::clamp(conditions.steadySeconds / skill.steadyAimSeconds, 0.0f, 1.0f);
    spread *= 1.0f - (1.0f - kSteadiestSpread) * steady;
  }
  spread += std::max(0.0f, skill.movingSpreadPerSpeed) * std::max(0.0f, conditions.playerSpeed);
  spread += std::max(0.0f, skill.rangeSpreadPerMetre) * std::max(0.0f, conditions.distance - skill.effectiveRange);
  return spread;
}

ShotResult FireShot(engine::PhysicsService* physics, const engine::Vec3& muzzle, const engine::Vec3& direction,
                    float range, engine::SceneObject& player, engine::SceneObject& shooter, float damage) {
  ShotResult result;
  result.impact = muzzle + direction * range;
  if (!physics) return result;
  const std::optional<engine::PhysicsHit> hit = physics->Raycast(muzzle, direction, range, SoldierSightMask());
  if (!hit) return result;
  result.impact = hit->point;
  result.struck = hit->object;
  result.normal = hit->normal;
  if (!hit->object || !hit->transform || !hit->transform->IsChildOf(player.transform())) return result;
  result.hitPlayer = true;
  fps::Damage bullet;
  bullet.hitPoint = hit->point;
  bullet.amount = damage;
  bullet.attacker = &shooter;
  fps::DealDamage(*hit->object, bullet);
  return result;
}

}  // namespace soldiers
