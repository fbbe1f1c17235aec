#pragma once
// World recenter: far from the origin, float positions lose the precision a close view needs,
// so the whole level is shifted back until the player stands over the origin again. Optional;
// it sits on the player object. The camera rig lets its follow point jump with the world for a
// moment after a recenter instead of sweeping across the shift.
//
// A recenter moves every root object of the active scene by the same horizontal offset and
// re-places the static colliders. The navigation mesh does not move: levels with NPCs leave
// recenterDistance at 0.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {

class WorldRecenter : public engine::Component {
 public:
  // ---- Scene settings ----
  // Horizontal distance (m) from the origin at which the world recenters by itself; 0 only
  // when asked (Recenter). Default 0.
  float recenterDistance = 0;

  // ---- Run-time state ----
  // Game time (s) of the last recenter; -1 before the first.
  float lastRecenterTime = -1;

  // Shifts the active scene so that the player stands over the origin.
  void Recenter();

  static void Describe(engine::Describer<WorldRecenter>& d);

 protected:
  void OnUpdate() override;
};

}  // namespace fps
