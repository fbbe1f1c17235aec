/*
 * Carries out one shot for the AI component on the same object. The rate limit is checked before
 * anything else, then the sound plays, and then a ray's hits are walked until one that isn't the
 * shooter ends the shot.
 */
#include "npc/npc_attack.h"

#include <span>

#include "npc/ai.h"
#include "npc/behaviour_costs.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/damage_receiver.h"

namespace npc {

bool NPCAttack::Fire() {
  AI* npc = GetComponent<AI>();
  if (!npc) return false;
  const float now = static_cast<float>(runtime().clock().time());
  // With the defaults a shot at time 0 passes, as 0 is not below -16 + 0.5; after one at 10 s,
  // 10.4 s is refused.
  if (now < lastFireTime + fireInterval) return false;
  lastFireTime = now;

  if (fireFx && !fireSound.empty()) fireFx->PlayOneShot(fireSound);

  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  if (!physics) return true;
  const engine::Vec3 eye = npc->EyePoint();
  const engine::Vec3 direction = engine::Normalized(npc->lastVisibleTargetPosition - eye);
  const engine::Transform& self = npc->transform();
  std::span<const engine::PhysicsHit> shotHits;
  {
    const CostScope cost(Costs().rayQuerySeconds, Costs().rayQueries);
    shotHits = physics->RaycastAll(eye, direction, range, npc->searchMask);
  }
  // Stopping at the first foreign hit relies on the hits coming nearest first.
  for (const engine::PhysicsHit& hit : shotHits) {
    // Without this skip, a collider of the shooter's own could end the shot.
    if (hit.transform && hit.transform->IsChildOf(self)) continue;  // the shooter's own body
    if (hit.object) {
      fps::Damage shot;
      shot.hitPoint = hit.point;
      shot.amount = damage;
      shot.attacker = &npc->object();
      fps::DealDamage(*hit.object, shot);
    }
    break;  // the first thing met stops the shot, hurt or not
  }
  return true;
}

void NPCAttack::Describe(engine::Describer<NPCAttack>& d) {
  d.Field("damage", &NPCAttack::damage);
  d.Field("range", &NPCAttack::range);
  d.Field("fireInterval", &NPCAttack::fireInterval);
  d.Field("fireFx", &NPCAttack::fireFx);
  d.Field("fireSound", &NPCAttack::fireSound);
  d.Operation("Fire", &NPCAttack::FireOnce);
}

}  // namespace npc
