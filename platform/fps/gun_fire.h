#pragma once
// Fires the gun in the player's hands. It sits on the weapon object beside the weapon set and
// reads each weapon's handling from its WeaponBehavior.
//
// Every frame (not while paused, nor once the player is dead):
//   - a finished reload fills the magazine;
//   - a gun whose trigger is held fires while it is ready (its ready time since the last switch
//     has passed), its magazine holds shots and its fire rate allows: automatic guns as long as
//     the trigger is held, the others once per pull. Each shot stamps the weapon's
//     shootStartTime (what NPCs hear, unless the gun is silenced), takes a round, kicks the
//     mouse look by the gun's recoil, and sends its pellets from the main camera along the
//     aim, each turned off it by up to the gun's spread (the aim spread while aiming down the
//     sights). The shot that empties the magazine starts the reload (the reload control starts
//     one sooner);
//   - a melee swing started since the last frame (the melee control, or the trigger of a blade)
//     strikes once at the weapon's melee range with its melee damage, flagged as melee.
// A bullet or strike that meets a damage receiver hands it the damage through DealDamage, the
// player object named as the attacker; a hit at or above headShotHeight over the receiver's
// feet is a head shot and takes the gun's head-shot factor. Each such hit is reported in the
// run-time state below (its time, whether it was to the head, the counts), which the HUD's hit
// marker shows.
// Every shot, dry pull, reload, impact (one per pellet) and hit and kill confirmation is
// announced once as a fight's event (combat_events.h).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"
#include "platform/fps/combat_events.h"
#include "platform/fps/layers.h"

namespace engine {
class Random;
}

namespace fps {

class MouseLook;
class PlayerCharacter;
class WeaponBehavior;
class WeaponSet;

// A bullet's direction: `aim` (unit) turned off by an angle in [0, maxDegrees], spread evenly
// over the cone's disc.
engine::Vec3 SpreadDirection(const engine::Vec3& aim, float maxDegrees, engine::Random& random);

// `aim` (a unit direction) turned by up to `spreadDegrees` sideways and up or down, each drawn
// uniformly: the spread of the soldiers' and the NPCs' shots. 0 spread returns `aim`.
engine::Vec3 SpreadAim(engine::Random& random, const engine::Vec3& aim, float spreadDegrees);

class GunFire : public engine::Component {
 public:
  // ---- Scene settings ----
  // What the player's bullets can hit; the player's own body and lean collider are left out.
  engine::LayerMask shotMask =
      engine::kAllLayers & ~(engine::LayerBit(layers::kPlayerBody) | engine::LayerBit(layers::kPlayerLean));
  // Height (m) over a target's feet (its damage receiver's origin) from which a hit is a head shot.
  float headShotHeight = 1.5f;
  // The player who fires; empty: the player character that names this weapon object, found
  // through the camera rig.
  engine::Ref<PlayerCharacter> player;

  // ---- Run-time state ----
  float lastHitTime = -16;    // game time (s) of the last hit on a damage receiver
  bool lastHitWasHead = false;
  int hits = 0;               // hits on damage receivers this level
  int headShots = 0;          // of them to the head (counted here only; nothing saves it)

  static void Describe(engine::Describer<GunFire>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  void FireGun(WeaponBehavior& weapon, float now, float deltaTime);
  void Shoot(WeaponBehavior& weapon, float now);
  void Strike(WeaponBehavior& weapon);
  // One ray from the eyes; true when it met something that takes damage. Announces the impact and
  // the hit and kill confirmations.
  bool HitAlong(const WeaponBehavior& weapon, const engine::Vec3& direction, float range, float amount,
                float headFactor, bool melee);
  // Announces `kind` for the player's `weapon` from its muzzle along the aim.
  CombatEvent Announce(CombatEventKind kind, const WeaponBehavior& weapon);
  PlayerCharacter* Player();
  const engine::Transform* Eyes() const;

  engine::Ref<WeaponSet> weapons_;
  engine::Ref<MouseLook> look_;
};

}  // namespace fps
