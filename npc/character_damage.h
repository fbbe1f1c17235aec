#pragma once
// An NPC's hit points and its damage entry. Every hit stamps the agent's attackedTime; a hit
// that finds the NPC already hurt turns it on its attacker (retaliation); the hit that takes the
// last hit points kills it.
//
// Retaliation, at most once until the agent's `damaged` flag is cleared: when the hit points
// before the hit are below kRetaliationShare of initialHitPoints, the NPC is no hunter and the
// hit is no explosion, a known attacker becomes its target: an NPC of another faction (its
// agent, eye height and object), or the player (the player's transform at the player's aim
// height, and playerAttacked set) unless ignoreFriendlyFire. Being turned sets `damaged`.
//
// Death: the agent leaves the NPC registry and is reported to its spawner, its routines stop,
// the agent and its navigation agent are switched off (attackers then see a disabled agent and
// drop it) and its animation stops; the body stays where it fell.
//
// A melee hit from behind (the agent's playerIsBehind) takes behindMeleeMultiplier times its amount.

#include "platform/engine/core/reflection.h"
#include "platform/fps/damage_receiver.h"

namespace npc {

class AI;

// Share of the initial hit points below which a hit turns the NPC on its attacker.
inline constexpr float kRetaliationShare = 0.65f;

class CharacterDamage : public fps::DamageReceiver {
 public:
  // Scene settings.
  float hitPoints = 100;        // current hit points; the NPC dies at 0 or below
  // Factor on a melee hit while the NPC's last sight test found the player behind it (a strike
  // it did not see coming).
  float behindMeleeMultiplier = 2;
  // Run-time state.
  float initialHitPoints = 100;  // hit points when the NPC came alive (the base of the share)

  void ApplyDamage(const fps::Damage& hit) override;
  bool dead() const { return dead_; }
  bool IsDown() const override { return dead_; }

  static void Describe(engine::Describer<CharacterDamage>& d);

 protected:
  void OnCreated() override;

 private:
  void Retaliate(AI& npc, const fps::Damage& hit);
  void Die(AI* npc);
  bool dead_ = false;
};

}  // namespace npc
