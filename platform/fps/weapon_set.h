#pragma once
// The player's weapons as others see them: the weapon set on the weapon object and the weapon
// component of each gun. What is here is what NPCs listen for (when the gun in hand last
// started firing, and whether it is silenced); handling, aiming and slots build on top.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {

class WeaponBehavior : public engine::Component {
 public:
  // Scene settings.
  bool silentShots = false;  // a silenced gun: its shots are never heard. Default false.

  // Run-time state.
  // Game time (s) at which the weapon last started firing; -16 until its first shot, so that
  // nothing counts as "just fired" when a level starts.
  float shootStartTime = -16;

  // The trigger is pulled: records the current game time as the start of firing.
  void StartFiring();

  static void Describe(engine::Describer<WeaponBehavior>& d);
};

class WeaponSet : public engine::Component {
 public:
  // The gun in the player's hands; empty when none is (a weapon set between guns).
  engine::Ref<WeaponBehavior> currentWeapon;

  // The weapon in hand, or null.
  WeaponBehavior* CurrentWeapon() const { return currentWeapon.get(); }
  // Puts `weapon` in hand (null empties the hands).
  void SelectWeapon(WeaponBehavior* weapon) { currentWeapon = weapon; }

  static void Describe(engine::Describer<WeaponSet>& d);
};

}  // namespace fps
