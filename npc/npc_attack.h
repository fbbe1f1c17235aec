#pragma once
// What one NPC attack is: a shot from the NPC's eye point at its lastVisibleTargetPosition, on
// the NPC's searchMask. The first thing the ray meets that is not the NPC itself takes the
// damage (an NPC's character damage or body part, the player, an enemy soldier: any damage
// receiver); walls just stop it. The component keeps its own rate limit: a call that comes
// sooner than fireInterval after the last attack is refused.

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace npc {

class AI;

class NPCAttack : public engine::Component {
 public:
  // Scene settings.
  float damage = 10;          // hit points one attack takes
  float range = 100;          // m; the ray's length from the eye point
  float fireInterval = 0.5f;  // s; shortest time between two attacks
  engine::Ref<engine::AudioSource> fireFx;  // plays fireSound on each attack; may be empty
  engine::AudioClipRef fireSound;

  // Run-time state.
  float lastFireTime = -16;  // game time of the last attack made

  // One attack at the agent's lastVisibleTargetPosition. False when the rate limit refused it or
  // there is no agent; true when a ray was fired, whatever it met.
  bool Fire();
  void FireOnce() { Fire(); }

  static void Describe(engine::Describer<NPCAttack>& d);
};

}  // namespace npc
