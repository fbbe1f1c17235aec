#include "platform/fps/input_settings.h"

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/player_character.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/walker_view_state.h"
#include "platform/fps/weapon_set.h"
#include "platform/touch/touch_input.h"

namespace fps {

void InputSettings::OnCreated() {
  character_ = GetComponent<PlayerCharacter>();
  walker_ = GetComponent<PlayerWalker>();
  stance_ = GetComponent<WalkerStance>();
  view_ = GetComponent<WalkerViewState>();
}

void InputSettings::OnUpdate() {
  if (character_ && character_->dead()) {
    // Other components read these fields directly, so without the clearing a button held at the
    // moment of death would go on reading as held.
    ClearControls();
    return;
  }
  ReadControls();
  DriveWalker();
  DriveStance();
  DriveWeapon();
}

void InputSettings::ReadControls() {
  using touch::Button;
  const touch::TouchInput& input = touch::Input(runtime());
  cameraTogglePressed = input.pressed(Button::CameraToggle);
  cameraToggleHeld = input.held(Button::CameraToggle);
  movementInput = input.movement();
  fireHeld = input.held(Button::Fire);
  firePressed_ = input.pressed(Button::Fire);
  fireReleased_ = input.released(Button::Fire);
  grenadeHeld = input.held(Button::Grenade);
  meleePressed = input.pressed(Button::Melee);
  reloadPressed = input.pressed(Button::Reload);
  aimHeld = input.held(Button::Aim);
  sprintHeld = input.held(Button::Sprint);
  sprintPressed_ = input.pressed(Button::Sprint);
  jumpPressed = input.pressed(Button::Jump);
  usePressed = input.pressed(Button::Use);
  crouchPressed_ = input.pressed(Button::Crouch);
  pronePressed_ = input.pressed(Button::Prone);
  primaryPressed_ = input.pressed(Button::PrimaryWeapon);
  sidearmPressed_ = input.pressed(Button::Sidearm);
  knifePressed_ = input.pressed(Button::Knife);
  nextWeaponPressed_ = input.pressed(Button::NextWeapon);
  scroll_ = input.axis(touch::Axis::ScrollWheel);
  leanTarget_ = (input.held(Button::LeanRight) ? 1.0f : 0.0f) - (input.held(Button::LeanLeft) ? 1.0f : 0.0f);
}

void InputSettings::ClearControls() {
  cameraTogglePressed = cameraToggleHeld = false;
  movementInput = {0, 0};
  fireHeld = grenadeHeld = meleePressed = reloadPressed = aimHeld = sprintHeld = jumpPressed = usePressed = false;
  firePressed_ = fireReleased_ = sprintPressed_ = crouchPressed_ = pronePressed_ = false;
  primaryPressed_ = sidearmPressed_ = knifePressed_ = nextWeaponPressed_ = false;
  scroll_ = 0;
  leanTarget_ = 0;
}

void InputSettings::DriveWalker() {
  PlayerWalker* walker = walker_.get();
  if (!walker) return;
  walker->SetMovementInput(movementInput);
  // Asked for on the press alone; asking on every held frame would bring back a sprint that was
  // cancelled.
  if (sprintPressed_) walker->RequestSprint();
  // Sprint is held, not toggled: letting go ends it (a cancelled sprint stays off).
  if (!sprintHeld) walker->sprintActive = false;
}

void InputSettings::DriveStance() {
  WalkerStance* stance = stance_.get();
  if (!stance) return;
  // In the water crouch dives (the locomotion reads it held); the stance stays as it was.
  const bool swimming = view_ && view_->swimming;
  if (crouchPressed_ && !swimming) {
    stance->crouched = !stance->crouched;
    stance->prone = false;
  }
  // Runs after crouch, so when both controls go down in one frame crouch is overridden: a standing
  // or crouched player ends prone, and a prone one stays prone.
  if (pronePressed_ && !swimming) {
    stance->prone = !stance->prone;
    stance->crouched = false;
  }
  // At the default speed of 4, an upright body reaches full lean in 0.25 s and swings from one
  // side to the other in 0.5 s. Swimming doesn't stop this, unlike the two toggles.
  stance->leanAmount = engine::MoveTowards(stance->leanAmount, leanTarget_, leanSpeed * runtime().clock().deltaTime());
}

void InputSettings::DriveWeapon() {
  PlayerCharacter* character = character_.get();
  if (!character) return;
  character->aiming = aimHeld;
  engine::SceneObject* weaponObject = character->weaponObject.get();
  WeaponSet* weapons = weaponObject ? weaponObject->GetComponent<WeaponSet>() : nullptr;
  // Paused, nothing switches; a switch comes before this frame's trigger, which the new gun takes.
  if (weapons && runtime().clock().deltaTime() > 0) {
    const int slot = RequestedSlot(*weapons);
    if (slot >= 0) weapons->SwitchToSlot(slot);
  }
  WeaponBehavior* weapon = weapons ? weapons->CurrentWeapon() : nullptr;
  if (!weapon) return;
  if (firePressed_) weapon->StartFiring();
  if (fireReleased_) weapon->StopFiring();
  if (meleePressed) weapon->StartMeleeSwing();
  if (reloadPressed) weapon->StartReload();
}

int InputSettings::RequestedSlot(const WeaponSet& weapons) const {
  if (primaryPressed_) return weapons.startSlot();
  if (sidearmPressed_) return sidearmSlot;
  if (knifePressed_) return knifeSlot;
  if (nextWeaponPressed_) return weapons.NextCarriedSlot(1);
  // The wheel zooms while aiming and while orbiting in third person; otherwise it turns the
  // guns over, down for the next one.
  if (scroll_ == 0 || aimHeld) return -1;
  if (const CameraRig* rig = CameraRig::OfMainCamera(runtime()); rig && rig->thirdPersonActive && rig->rotating) return -1;
  return weapons.NextCarriedSlot(scroll_ < 0 ? 1 : -1);
}

void InputSettings::Describe(engine::Describer<InputSettings>& d) {
  d.Field("leanSpeed", &InputSettings::leanSpeed);
  d.Field("sidearmSlot", &InputSettings::sidearmSlot);
  d.Field("knifeSlot", &InputSettings::knifeSlot);
}

}  // namespace fps
