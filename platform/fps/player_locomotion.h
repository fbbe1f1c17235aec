#pragma once
// The player on its feet: every frame it turns the walker's movement input into motion of the
// player's capsule (the CharacterController on the same object).
//
//   - The input (x strafes right, y forward, relative to where the player object faces; a
//     diagonal is no faster than straight) becomes a horizontal velocity at the stance's speed:
//     prone, else crouched (from the WalkerStance), else sprinting while the walker sprints and
//     the input points forward, else walking.
//   - Gravity pulls the player down to a terminal speed; standing on the ground stops the fall.
//   - The touch "Jump" control, pressed while on the ground and alive, launches the player up at
//     `jumpSpeed` and sets the view state's `jumping` flag. A ceiling stops the rise.
//   - The capsule slides along walls, climbs steps and reports the landing; the WalkerViewState
//     follows it for the camera (jumping until the landing, the falling distance).
//   - Swimming (the water volume sets the view state's `swimming`): no gravity and no jump; the
//     player swims at `swimSpeed` where the camera looks (so looking down dives), the "Jump"
//     control held rises and "Crouch" held dives, and with neither the water lifts the player at
//     `floatSpeed` back to floating: the feet `floatDepth` under the surface. Nothing takes the
//     player higher than that while swimming.
//   - At time scale 0 nothing moves. A position written by other code (a spawn, a teleport)
//     starts from rest there.
//
// List it before the WalkerViewState on the player, so the view reads this frame's move.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {
class CharacterController;
}

namespace fps {

class PlayerCharacter;
class PlayerWalker;
class WalkerStance;
class WalkerViewState;

class PlayerLocomotion : public engine::Component {
 public:
  // ---- Scene settings ----
  float walkSpeed = 4.0f;       // m/s. Default 4.
  float sprintSpeed = 6.5f;     // m/s, sprinting forward. Default 6.5.
  float crouchSpeed = 2.0f;     // m/s while crouched. Default 2.
  float proneSpeed = 1.0f;      // m/s while prone. Default 1.
  float jumpSpeed = 4.5f;       // m/s straight up at take-off. Default 4.5.
  float gravity = 9.81f;        // m/s^2 downwards. Default 9.81.
  float terminalSpeed = 50.0f;  // m/s, the fastest fall. Default 50.
  float swimSpeed = 2.5f;       // m/s through the water. Default 2.5.
  float floatSpeed = 1.0f;      // m/s the water lifts a player who does not swim down. Default 1.
  // m of the feet under the surface while floating: deeper than the water volume's swim depth,
  // so a floating player keeps swimming, and the eyes (at the swimming eye height) above it.
  float floatDepth = 1.35f;

  // ---- Run-time state ----
  // The velocity asked of the capsule this frame, m/s (world space; y up). What the capsule
  // really did is its own velocity().
  engine::Vec3 velocity() const { return velocity_; }
  // The horizontal speed (m/s) the walker's stance and sprint allow right now.
  float CurrentTopSpeed() const;

  static void Describe(engine::Describer<PlayerLocomotion>& d);

 protected:
  void OnCreated() override;
  void OnUpdate() override;

 private:
  engine::Vec3 HorizontalVelocity() const;
  void UpdateVerticalSpeed(engine::CharacterController& capsule, float deltaTime);
  bool WantsJump() const;
  bool Swimming() const;
  engine::Vec3 SwimVelocity(float deltaTime) const;

  engine::Ref<engine::CharacterController> capsule_;
  engine::Ref<PlayerWalker> walker_;
  engine::Ref<WalkerStance> stance_;
  engine::Ref<WalkerViewState> view_;
  engine::Ref<PlayerCharacter> character_;
  engine::Vec3 velocity_{0, 0, 0};
  engine::Vec3 lastPosition_{0, 0, 0};  // where our last move left the object
};

}  // namespace fps
