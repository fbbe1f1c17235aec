/*
 * Subtracts a hit from the health and passes the outcome on: to the controller if the soldier
 * survives, to its death check if not. A 10 point hit on 10 health leaves 0 and counts as death.
 */
#include "platform/soldiers/soldier_health.h"

#include "platform/soldiers/enemy_soldier.h"
#include "platform/soldiers/soldier_ai.h"

namespace soldiers {

void SoldierHealth::ApplyDamage(const fps::Damage& hit) {
  if (!enabled() || hit.amount <= 0) return;
  RememberHit(hit);
  health -= hit.amount;
  if (health > 0) {
    // Still standing: it knows now where the fire comes from.
    if (auto* ai = object().GetComponentInParent<SoldierAI>()) ai->TakeHit(hit);
    return;
  }
  if (auto* soldier = object().GetComponentInParent<EnemySoldier>()) soldier->DeathCheck();
}

void SoldierHealth::Describe(engine::Describer<SoldierHealth>& d) { d.Field("health", &SoldierHealth::health); }

}  // namespace soldiers
