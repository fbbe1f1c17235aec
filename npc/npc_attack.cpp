#include "npc/npc_attack.h"

#include <algorithm>
#include <functional>
#include <string>
#include <span>

#include "npc/ai.h"
#include "npc/behaviour_costs.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/damage_receiver.h"
#include "platform/fps/gun_fire.h"
#include "platform/fps/player_character.h"

namespace npc {

void NPCAttack::OnStarted() {
  difficulty_ = fps::CurrentDifficultyScale(runtime());
  spreadRandom_.Reseed(runtime().random().Seed() ^ std::hash<std::string>{}(object().name()));
}

bool NPCAttack::Aimed(const AI& npc, float now) {
  const engine::SceneObject* target = npc.target.get();
  if (target != aimedTarget_) {
    aimedTarget_ = target;
    aimStartTime = now;
  }
  return now >= aimStartTime + AimSeconds();
}

float NPCAttack::SpreadAt(float distance) const {
  const float beyond = std::max(0.0f, distance - effectiveRange);
  return std::max(0.0f, spreadDegrees + rangeSpreadPerMetre * beyond) * difficulty_.spread;
}

bool NPCAttack::Fire() {
  AI* npc = GetComponent<AI>();
  if (!npc) return false;
  const float now = static_cast<float>(runtime().clock().time());
  if (!Aimed(*npc, now)) return false;
  if (now < lastFireTime + fireInterval) return false;
  lastFireTime = now;

  if (fireFx && !fireSound.empty()) fireFx->PlayOneShot(fireSound);

  engine::PhysicsService* physics = runtime().service<engine::PhysicsService>();
  if (!physics) return true;
  const engine::Vec3 eye = npc->EyePoint();
  const engine::Vec3 aim = engine::Normalized(npc->lastVisibleTargetPosition - eye);
  const float spread = SpreadAt(engine::Distance(eye, npc->lastVisibleTargetPosition));
  const engine::Vec3 direction = fps::SpreadAim(spreadRandom_, aim, spread);
  const engine::Transform& self = npc->transform();
  fps::CombatEvent fired;
  fired.kind = fps::CombatEventKind::kShot;
  fired.shooter = fps::Shooter::kNpc;
  fired.source = &npc->object();
  fired.position = eye;
  fired.origin = eye;
  fired.direction = direction;
  fired.reach = range;
  fps::AnnounceCombat(runtime(), fired);
  engine::Vec3 stop = eye + direction * range;
  bool hitPlayer = false;
  std::span<const engine::PhysicsHit> shotHits;
  {
    const CostScope cost(Costs().rayQuerySeconds, Costs().rayQueries);
    shotHits = physics->RaycastAll(eye, direction, range, npc->searchMask);
  }
  for (const engine::PhysicsHit& hit : shotHits) {
    if (hit.transform && hit.transform->IsChildOf(self)) continue;  // the shooter's own body
    stop = hit.point;
    if (hit.object) {
      fps::AnnounceCombat(runtime(), fps::ImpactOf(fired, *hit.object, hit.point, hit.normal));
      hitPlayer = hit.object->GetComponentInParent<fps::PlayerCharacter>() != nullptr;
      fps::Damage shot;
      shot.hitPoint = hit.point;
      shot.amount = ShotDamage();
      shot.attacker = &npc->object();
      fps::DealDamage(*hit.object, shot);
    }
    break;  // the first thing met stops the shot, hurt or not
  }
  if (!hitPlayer) fps::AnnounceIfNearMiss(runtime(), fired, eye, stop);
  return true;
}

void NPCAttack::Describe(engine::Describer<NPCAttack>& d) {
  d.Field("damage", &NPCAttack::damage);
  d.Field("range", &NPCAttack::range);
  d.Field("fireInterval", &NPCAttack::fireInterval);
  d.Field("aimTime", &NPCAttack::aimTime, engine::kNonNegative);
  d.Field("spreadDegrees", &NPCAttack::spreadDegrees, engine::kNonNegative);
  d.Field("effectiveRange", &NPCAttack::effectiveRange, engine::kNonNegative);
  d.Field("rangeSpreadPerMetre", &NPCAttack::rangeSpreadPerMetre, engine::kNonNegative);
  d.Field("fireFx", &NPCAttack::fireFx);
  d.Field("fireSound", &NPCAttack::fireSound);
  d.Operation("Fire", &NPCAttack::FireOnce);
}

}  // namespace npc
