#pragma once
// What one NPC attack is: a shot from the NPC's eye point at its lastVisibleTargetPosition, on
// the NPC's searchMask. The first thing the ray meets that is not the NPC itself takes the
// damage (an NPC's character damage or body part, the player, an enemy soldier: any damage
// receiver); walls just stop it. The component keeps its own rate limit: a call that comes
// sooner than fireInterval after the last attack is refused.
//
// It fights fairly, on its own, without the agent knowing: a call is also refused until it has
// aimed for aimTime at a new target (the agent's target changed, or it had none), and each shot
// strays by up to spreadDegrees, plus rangeSpreadPerMetre for every metre past effectiveRange.
// The difficulty setting scales the aim time, the spread and the damage at mission start.

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/base/random.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/fps/combat_difficulty.h"

namespace npc {

class AI;

class NPCAttack : public engine::Component {
 public:
  // Scene settings.
  float damage = 10;          // hit points one attack takes
  float range = 100;          // m; the ray's length from the eye point
  float fireInterval = 0.5f;  // s; shortest time between two attacks
  float aimTime = 0.5f;       // s from taking a new target to the first attack it allows
  float spreadDegrees = 1.5f;  // degrees each shot may stray sideways and up or down
  float effectiveRange = 30;   // m
  float rangeSpreadPerMetre = 0.5f;  // degrees added per metre beyond effectiveRange
  engine::Ref<engine::AudioSource> fireFx;  // plays fireSound on each attack; may be empty
  engine::AudioClipRef fireSound;

  // Run-time state.
  float lastFireTime = -16;  // game time of the last attack made
  float aimStartTime = -16;  // game time it began to aim at its current target

  // One attack at the agent's lastVisibleTargetPosition. False when the rate limit refused it or
  // there is no agent; true when a ray was fired, whatever it met.
  bool Fire();
  void FireOnce() { Fire(); }

  // The aim time, spread (at `distance` metres) and damage after the difficulty's factors.
  float AimSeconds() const { return aimTime * difficulty_.aimTime; }
  float SpreadAt(float distance) const;
  float ShotDamage() const { return damage * difficulty_.damage; }

  static void Describe(engine::Describer<NPCAttack>& d);

 protected:
  void OnStarted() override;

 private:
  // Notes a change of the agent's target; true once the aim at it has been held long enough.
  bool Aimed(const AI& npc, float now);

  fps::DifficultyScale difficulty_;
  const engine::SceneObject* aimedTarget_ = nullptr;
  // Its own stream for the spread, seeded from the run's seed and its name, so one NPC's shots
  // do not move every other NPC's random waits, and a run replays exactly.
  engine::Random spreadRandom_;
};

}  // namespace npc
