#pragma once
// The player walker as the camera sees it: how high the eyes are and how fast they follow a
// change of stance, how far the head leans out, and whether the player moves, swims, jumps or
// falls. It sits on the player object beside the PlayerWalker (input and sprint) and the
// WalkerStance (lean, crouch, prone), and reads them rather than keeping copies.
//
// The eye height for the stance (swimming, prone, crouched or standing), the lean offset and
// whether the player moves are read from the walker's parts whenever asked, so they are never a
// frame behind the controls. With a CharacterController on the player it also follows the
// capsule through the air every frame: `jumping` from a take-off that rose off the ground until
// the next landing, and `fallingDistance`, the height dropped since the highest point of the
// time in the air. Without one, whoever moves the player writes those two.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {
class CharacterController;
}

namespace fps {

class PlayerWalker;
class WalkerStance;

class WalkerViewState : public engine::Component {
 public:
  // ---- Scene settings ----
  // Eye height above the player object's origin (its feet) in each stance, m.
  float standingEyeHeight = 1.6f;
  float crouchedEyeHeight = 1.0f;
  float proneEyeHeight = 0.35f;
  float swimmingEyeHeight = 1.45f;  // head above the surface while swimming
  // Smooth time (s) with which the view follows a change of eye height. Default 0.12.
  float eyeHeightSmoothTime = 0.12f;
  // Sideways offset of the head (m) at a full lean. Default 0.45.
  float leanDistance = 0.45f;
  // The walker's main object: without the root-removal option the player object belongs
  // directly under it. Empty: the player belongs at the top of the scene.
  engine::Ref<engine::SceneObject> mainObject;

  // ---- Run-time state ----
  bool swimming = false;      // set by the water volumes
  float waterSurface = 0;     // world height (m) of the surface of the water swum in
  bool jumping = false;       // in the air after a take-off, until the landing
  float fallingDistance = 0;  // m dropped since the highest point of this time in the air

  // Wanted eye height for the stance, m above the feet.
  float eyeHeight() const;
  // Sideways head offset, m, positive to the player's right.
  float leanOffset() const;
  // The movement input is not at rest.
  bool moving() const;

  // Read from the walker's other parts (false / 0 when the player lacks them).
  bool crouched() const;
  bool prone() const;
  float leanAmount() const;     // -1 full left .. 1 full right
  bool sprinting() const;
  float sidewaysInput() const;  // movement input x, -1 .. 1
  engine::Vec2 movementInput() const;

  static void Describe(engine::Describer<WalkerViewState>& d);

 protected:
  void OnCreated() override;
  void OnUpdate() override;

 private:
  void FollowFlight(const engine::CharacterController& controller);

  engine::Ref<PlayerWalker> walker_;
  engine::Ref<WalkerStance> stance_;
  engine::Ref<engine::CharacterController> controller_;
  bool wasGrounded_ = true;
  float highestPoint_ = 0;  // world y (m) of the highest point of the time in the air
};

}  // namespace fps
