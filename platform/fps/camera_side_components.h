#pragma once
// Registers the camera-side component kinds of the framework (input settings, mouse look, iron
// sights, gun sway, camera animation, world recenter, player body, player mover, water volumes,
// the walker's view state) with the type registry, with the weapon set and walker stance they
// need. Idempotent.

namespace fps {

void RegisterCameraSideComponents();

}  // namespace fps
