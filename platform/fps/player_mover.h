#pragma once
// The player mover: puts the player somewhere at once (a spawn point, a cut to another place)
// and tells the camera rig, whose follow point then jumps along instead of sweeping across the
// level. It also applies the player character's root-removal option when the level starts.
// It sits on the player object.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class PlayerMover : public engine::Component {
 public:
  // ---- Scene settings ----
  // Where MoveToDestination puts the player; may be empty.
  engine::Ref<engine::SceneObject> destination;

  // ---- Run-time state ----
  // Game time (s) of the last teleport; -1 before the first.
  float lastMoveTime = -1;

  // Puts the player at `position` facing `yaw` degrees and records the time on the camera rig
  // (its movingTime); the look turns with it. The player's capsule, if any, follows without
  // sweeping.
  void Teleport(const engine::Vec3& position, float yaw);
  // Teleports onto `destination`, facing the way it faces. Nothing without one.
  void MoveToDestination();

  static void Describe(engine::Describer<PlayerMover>& d);

 protected:
  void OnCreated() override;
};

}  // namespace fps
