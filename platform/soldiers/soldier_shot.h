#pragma once
// One rifle shot of an enemy soldier: the aim thrown off by the soldier's spread, and the bullet
// along it, which hurts the player only when the player is the first thing on its way.

#include "platform/engine/base/random.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {
class PhysicsService;
}

namespace soldiers {

// `aim` (a unit direction) turned by up to `spreadDegrees` sideways and up or down, each drawn
// uniformly from the run's random numbers. 0 spread returns `aim`.
engine::Vec3 SpreadAim(engine::Random& random, const engine::Vec3& aim, float spreadDegrees);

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
