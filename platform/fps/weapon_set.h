#pragma once
// The player's weapons as others see them: the weapon set on the weapon object and the weapon
// component of each gun. What is here is what NPCs listen for (when the gun in hand last
// started firing, and whether it is silenced); handling and aiming build on top.
//
// Handling: each weapon carries its own numbers as scene settings (damage, fire rate, spread,
// magazine, reload, recoil; the knife's melee strike), so level designers tune a gun in the
// scene. The GunFire beside the weapon set fires the gun in hand by them.
//
// Slots: the weapon set's ordered weapon list. When the set starts it reads the starting slot
// from the saved key its scene setting names, marks the weapon in that slot as carried and puts
// it in hand; only a weapon that is not carried falls back to slot 0. The game decides what the
// slots hold and which key carries the choice; this package knows neither.

#include <string>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {

class WeaponBehavior : public engine::Component {
 public:
  // Scene settings.
  // The player carries this weapon: only a carried weapon can be taken in hand from its slot.
  // Default false.
  bool haveWeapon = false;
  bool silentShots = false;  // a silenced gun: its shots are never heard. Default false.

  // Aiming this gun in third person looks through its sights from the first-person view (a
  // scope). Default false.
  bool firstPersonAimInThirdPerson = false;
  // Seconds after the gun is taken in hand before it is ready to aim. Default 0.5.
  float readyTime = 0.5f;
  // Seconds one melee swing lasts. Default 0.6.
  float meleeSwingTime = 0.6f;

  // ---- Handling (scene settings) ----
  float damage = 20;            // hit points one bullet (one pellet) takes away. Default 20.
  int pellets = 1;              // bullets per shot (a shotgun fires several). Default 1.
  float fireRate = 8;           // shots per second at most. Default 8.
  bool automatic = true;        // keeps firing while the trigger is held; off: one shot a pull
  float hipSpread = 2;          // degrees, widest angle of a bullet off the aim from the hip
  float aimSpread = 0.5f;       // degrees, the same while aiming down the sights
  int magazineSize = 30;        // shots in a full magazine (at least 1). Default 30.
  // Seconds a reload takes; it starts when the magazine runs dry, or on the reload control.
  // A reload refills the magazine to magazineSize: the player's rounds in reserve never run out.
  float reloadTime = 2;
  float range = 150;            // m a bullet reaches. Default 150.
  float recoilUp = 0.8f;        // degrees the view kicks up per shot
  float recoilSide = 0.3f;      // degrees the view kicks sideways per shot, at most, either way
  float headShotMultiplier = 2; // factor on the damage of a hit to the head. Default 2.
  // A blade: the trigger swings it (meleeDamage at meleeRange) instead of firing. Default false.
  bool isMelee = false;
  float meleeDamage = 50;       // hit points one melee strike takes away (any weapon's swing)
  float meleeRange = 1.8f;      // m a melee strike reaches from the eyes
  // The point the shots leave the barrel (a child at the barrel's end): where the flash shows and
  // tracers start. Empty: the gun's own origin.
  engine::Ref<engine::SceneObject> muzzle;

  // Run-time state.
  // Game time (s) at which the weapon last started firing or last fired a shot; -16 until its
  // first, so that nothing counts as "just fired" when a level starts. NPCs hear it.
  float shootStartTime = -16;
  bool triggerHeld = false;     // between StartFiring and StopFiring
  int ammo = -1;                // shots left in the magazine; -1 until first used (full)
  float reloadEnds = -16;       // game time (s) the reload under way ends
  float nextShotTime = -16;     // game time (s) from which the next shot may go
  int shotsFired = 0;           // shots since the level started
  // Game time (s) at which the trigger was last let go; -16 until the first release.
  float releaseTime = -16;

  // The trigger is pulled: records the current game time as the start of firing.
  void StartFiring();
  // The trigger is let go: records the current game time as the release.
  void StopFiring();
  // Starts a melee swing now (a swing under way is not restarted).
  void StartMeleeSwing();
  // The player reloads: a gun whose magazine is not full starts a reload of reloadTime seconds,
  // after which it is full again. A blade, a full magazine or a reload under way: nothing.
  void StartReload();
  // A swing started since the last call: its strike is due now. Clears it.
  bool TakeMeleeStrike();
  // Shots left, the magazine being full before the first use.
  int Ammo() const { return ammo < 0 ? magazineSize : ammo; }
  bool reloading() const;
  // One trigger pull not yet answered by a shot (what a single-shot gun fires on). Clears it.
  bool TakeTriggerPull();
  // Seconds left of the melee swing under way; 0 when none is.
  float meleeSwingDelay() const;
  // World position of the muzzle (see `muzzle`).
  engine::Vec3 MuzzlePoint() const;

  static void Describe(engine::Describer<WeaponBehavior>& d);

 private:
  float meleeSwingEnds_ = -16;  // game time (s) the swing under way ends
  bool meleeStrikePending_ = false;
  bool triggerPullPending_ = false;
};

class WeaponSet : public engine::Component {
 public:
  // The gun in the player's hands; empty when none is (a weapon set between guns).
  engine::Ref<WeaponBehavior> currentWeapon;
  // Scene settings. The weapons by slot: slot n is entry n. Empty: the set has no slots and
  // keeps the weapon the scene put in hand.
  std::vector<engine::Ref<WeaponBehavior>> weaponOrder;
  // The saved key whose value is the starting slot; empty: the set starts from slot 0.
  std::string startSlotKey;

  // The weapon in hand, or null.
  WeaponBehavior* CurrentWeapon() const { return currentWeapon.get(); }
  // Puts `weapon` in hand (null empties the hands).
  void SelectWeapon(WeaponBehavior* weapon) { currentWeapon = weapon; }
  // The player switches to `weapon`: puts it in hand and records the switch time, from which the
  // gun's ready time runs.
  void SwitchTo(WeaponBehavior* weapon);
  // Puts the weapon of the slot in hand and shows only that one of the slots' weapons; false
  // (nothing changed) for a slot outside the list or an empty one.
  bool SelectSlot(int slot);
  // The slot of the weapon in hand; -1 when it is in no slot.
  int currentSlot() const;

  // Game time (s) of the last switch; -16 until the first, so a gun in hand at the start is ready.
  float lastSwitchTime = -16;
  // An off-hand throw (a grenade) is under way. Default false.
  bool offhandThrowActive = false;

  static void Describe(engine::Describer<WeaponSet>& d);

 protected:
  void OnStarted() override;

 private:
  WeaponBehavior* InSlot(int slot) const;
};

}  // namespace fps
