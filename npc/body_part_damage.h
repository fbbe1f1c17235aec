#pragma once
// A hit zone of an NPC (head, limb) on a child collider: it names its NPC agent, so the player's
// use ray and shots that meet this collider find the agent, and it hands every hit on to the
// agent's character damage, scaled by the zone's multiplier.

#include "platform/engine/core/reflection.h"
#include "platform/fps/damage_receiver.h"

namespace npc {

class AI;

class BodyPartDamage : public fps::DamageReceiver {
 public:
  // Scene settings.
  engine::Ref<AI> AIComponent;  // the NPC this part belongs to; when empty, the agent above it
  float damageMultiplier = 1;   // factor on every hit's amount (a head takes more)

  // The agent this part names, or the first one above it; null when there is none.
  AI* Agent() const;
  void ApplyDamage(const fps::Damage& hit) override;
  // The NPC this part belongs to is dead.
  bool IsDown() const override;

  static void Describe(engine::Describer<BodyPartDamage>& d);
};

}  // namespace npc
