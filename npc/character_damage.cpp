#include "npc/character_damage.h"

#include "npc/ai.h"
#include "npc/npc_registry.h"
#include "npc/npc_spawner.h"
#include "platform/engine/render/render_components.h"

namespace npc {

void CharacterDamage::OnCreated() { initialHitPoints = hitPoints; }

void CharacterDamage::ApplyDamage(const fps::Damage& hit) {
  // A hit of 0 still counts as a hit (it stamps the time); a negative or broken amount is no hit.
  if (dead_ || !(hit.amount >= 0)) return;
  RememberHit(hit);
  AI* npc = GetComponent<AI>();
  // Read before retaliation, which may turn it round.
  const bool fromBehind = hit.isMelee && npc && npc->playerIsBehind;
  if (npc) {
    npc->attackedTime = static_cast<float>(runtime().clock().time());
    Retaliate(*npc, hit);
  }
  hitPoints -= fromBehind ? hit.amount * behindMeleeMultiplier : hit.amount;
  if (hitPoints <= 0) Die(npc);
}

void CharacterDamage::Retaliate(AI& npc, const fps::Damage& hit) {
  // A fresh NPC shrugs off the first hits; an explosion names nobody to turn on.
  if (npc.damaged || npc.huntPlayer || hit.isExplosion) return;
  if (!(hitPoints < kRetaliationShare * initialHitPoints)) return;
  engine::SceneObject* attacker = hit.attacker.get();
  if (!attacker) return;

  // The player's weapons name the player object (or something under it) as the attacker.
  engine::SceneObject* player = npc.playerObj.get();
  if (player && attacker->transform().IsChildOf(player->transform())) {
    if (npc.ignoreFriendlyFire) return;
    npc.TargetPlayer();
    npc.playerAttacked = true;
    npc.damaged = true;
    return;
  }

  AI* other = attacker->GetComponentInParent<AI>();
  if (other && other != &npc && other->factionNum != npc.factionNum) {
    npc.TargetNpc(*other);
    npc.damaged = true;
  }
}

void CharacterDamage::Die(AI* npc) {
  dead_ = true;
  hitPoints = 0;
  if (!npc) return;

  // Out of the roll call, so no one picks a corpse as the nearest enemy.
  if (NPCRegistry* registry = npc->NPCRegistryComponent.get()) registry->Unregister(*npc);
  if (NPCSpawner* spawner = npc->NPCSpawnerComponent.get(); spawner && npc->spawned) spawner->NpcDied(*npc);

  // Every behaviour ends; a disabled agent is what attackers take as a dead target.
  npc->StopAllRoutines();
  npc->SetEnabled(false);
  engine::NavAgent* feet = npc->agent ? npc->agent.get() : npc->GetComponent<engine::NavAgent>();
  if (feet) feet->SetEnabled(false);
  if (engine::Animator* animator = npc->AnimatorComponent.get()) animator->SetEnabled(false);
  // The model lies dead: with its animator off, the figure shows its own state.
  if (auto* figure = GetComponent<engine::PosedFigure>()) figure->state = engine::FigureState::Dead;
}

void CharacterDamage::Describe(engine::Describer<CharacterDamage>& d) {
  d.Field("hitPoints", &CharacterDamage::hitPoints);
  d.Field("behindMeleeMultiplier", &CharacterDamage::behindMeleeMultiplier);
}

}  // namespace npc
