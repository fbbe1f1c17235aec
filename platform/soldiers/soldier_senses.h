#pragma once
// What an enemy soldier can tell about the player: whether the player stands inside its sight
// cone, whether the line to the player is clear, and whether it hears the player's gun. Plain
// functions over the scene, so each test is one question.

#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace fps {
class WeaponSet;
}
namespace engine {
class PhysicsService;
}

namespace soldiers {

// What blocks a soldier's view and its bullets: the level's geometry, and the player's body and
// lean point, which it aims at. Other soldiers and the NPCs are seen and shot through, so a
// squad in a row still fights and never hits its own.
engine::LayerMask SoldierSightMask();

// Inside the cone: within `range` metres of the eye and at most half of `coneDegrees` off the
// soldier's forward axis, measured on the ground plane (a player above or below is still seen).
// A point at the eye itself counts as inside.
bool InSightCone(const engine::Vec3& eye, const engine::Vec3& forward, const engine::Vec3& point, float range,
                 float coneDegrees);

// The segment from the eye to `aim` meets nothing on the sight mask before it reaches
// `target` (or a child of it). Without a physics service nothing blocks the view.
bool ClearLineTo(engine::PhysicsService* physics, const engine::Vec3& eye, const engine::Vec3& aim,
                 const engine::SceneObject& target);

// Seconds after a shot started in which it is heard.
inline constexpr float kShotHeardSeconds = 1.0f;

// The gun in the player's hands started firing within the last kShotHeardSeconds at game time
// `now`, it is not silenced, and the player is at most `range` metres away.
bool HearsShot(const fps::WeaponSet* weapons, float now, float distance, float range);

}  // namespace soldiers
