#pragma once
// One rifle shot of an enemy soldier: the aim thrown off by the soldier's spread, and the bullet
// along it, which hurts the player only when the player is the first thing on its way.

#include "platform/engine/base/random.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/fps/player_hit_log.h"

namespace engine {
class PhysicsService;
}

namespace soldiers {

// How well a soldier shoots, and how the player stands, for the spread of one shot.
struct AimSkill {
  float spreadDegrees = 0;         // at a still, standing, fully seen player within range
  float effectiveRange = 30;       // m
  float rangeSpreadPerMetre = 0;   // degrees added per metre beyond the effective range
  float movingSpreadPerSpeed = 0;  // degrees added per m/s of the player's speed
  float steadyAimSeconds = 0;      // s of aim at a still player that halve the base spread; 0: never
};
struct AimConditions {
  float distance = 0;              // m, eye to aim point
  float playerSpeed = 0;           // m/s on the ground
  fps::PlayerStance stance = fps::PlayerStance::kStanding;
  bool chestHidden = false;        // only the head shows over cover
  float steadySeconds = 0;         // s aimed at the player while it stood still
  bool shaken = false;             // hit a moment ago: under fire, its aim is off
};

// The spread (degrees each way) of a shot: the base spread, widened for a smaller target
// (crouched, prone, head only) and for a shaken shooter, narrowed by steady aim, plus the terms for the player's
// speed and for the distance beyond the effective range. Never negative.
float ShotSpread(const AimSkill& skill, const AimConditions& conditions);

struct ShotResult {
  bool hitPlayer = false;
  engine::Vec3 impact{0, 0, 0};  // where the bullet stopped; the muzzle plus `range` when it met nothing
  // What the bullet met and the surface's normal there; null when it met nothing.
  engine::SceneObject* struck = nullptr;
  engine::Vec3 normal{0, 1, 0};
};

// Fires from `muzzle` along `direction` up to `range` metres through the sight mask. A first hit
// on `player` or below it deals `damage` to the player through the framework's damage entry,
// naming `shooter` as the attacker.
ShotResult FireShot(engine::PhysicsService* physics, const engine::Vec3& muzzle, const engine::Vec3& direction,
                    float range, engine::SceneObject& player, engine::SceneObject& shooter, float damage);

}  // namespace soldiers
