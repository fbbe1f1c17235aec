#pragma once
// The player walker's input and stance state. The movement that reads it (capsule, stance,
// lean) is built on top of this later; everything here is what others set and read today.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class PlayerWalker : public engine::Component {
 public:
  // Movement input this frame: x strafes right, y walks forward, each in -1..1. Default 0.
  engine::Vec2 movementInput{0, 0};
  // True while the player sprints. Default false.
  bool sprintActive = false;
  // Set while the player is under water with no breath left, so a death there counts as
  // drowning. Default false.
  bool drowning = false;

  void SetMovementInput(const engine::Vec2& input);
  // Stops the sprint now; holding the sprint control does not bring it back until it is
  // pressed again.
  void CancelSprint();
  // A press of the sprint control (after a cancel, the first press).
  void RequestSprint();
  bool sprintCancelled() const { return sprintCancelled_; }

  static void Describe(engine::Describer<PlayerWalker>& d);

 private:
  bool sprintCancelled_ = false;
};

}  // namespace fps
