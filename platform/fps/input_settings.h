#pragma once
// The player's controls, read once a frame from the touch input and handed to the parts of the
// player that act on them. Other components (the camera rig among them) read this frame's state
// here instead of asking the touch input themselves.
//
// Every frame, while the player lives:
//   - movement goes to the walker's movement input; sprint runs while its control is held;
//   - crouch and prone toggle the stance (each cancels the other; not while swimming); the lean controls lean the
//     body out at `leanSpeed`;
//   - aim holds the player character's aiming state;
//   - fire pulls and lets go of the trigger of the gun in hand, melee starts its swing.
// A dead player's controls do nothing and read as released.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class PlayerCharacter;
class PlayerWalker;
class WalkerStance;
class WalkerViewState;
class WeaponSet;

class InputSettings : public engine::Component {
 public:
  // ---- Scene settings ----
  // How fast the body leans out and back, full lean per second. Default 4.
  float leanSpeed = 4;
  // The weapon set's slots of the pistol and the knife (the gun from the store is the slot the
  // set started with).
  int sidearmSlot = 1;
  int knifeSlot = 0;

  // ---- This frame's controls ----
  bool cameraTogglePressed = false;  // the camera toggle went down this frame
  bool cameraToggleHeld = false;
  engine::Vec2 movementInput{0, 0};  // x strafes right, y walks forward, each -1 .. 1
  bool fireHeld = false;
  bool grenadeHeld = false;
  bool meleePressed = false;
  bool reloadPressed = false;  // the reload control went down this frame
  bool aimHeld = false;
  bool sprintHeld = false;
  bool jumpPressed = false;
  bool usePressed = false;

  static void Describe(engine::Describer<InputSettings>& d);

 protected:
  void OnCreated() override;
  void OnUpdate() override;

 private:
  void ReadControls();
  void ClearControls();
  void DriveWalker();
  void DriveStance();
  void DriveWeapon();
  // The slot the player asks for this frame (keys, d-pad, wheel); -1 for none.
  int RequestedSlot(const WeaponSet& weapons) const;

  engine::Ref<PlayerCharacter> character_;
  engine::Ref<PlayerWalker> walker_;
  engine::Ref<WalkerStance> stance_;
  engine::Ref<WalkerViewState> view_;
  bool firePressed_ = false;
  bool fireReleased_ = false;
  bool sprintPressed_ = false;
  bool crouchPressed_ = false;
  bool pronePressed_ = false;
  bool primaryPressed_ = false;
  bool sidearmPressed_ = false;
  bool knifePressed_ = false;
  bool nextWeaponPressed_ = false;
  float scroll_ = 0;
  float leanTarget_ = 0;
};

}  // namespace fps
