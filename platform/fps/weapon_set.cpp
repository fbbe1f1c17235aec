#include "platform/fps/weapon_set.h"

#include "platform/engine/core/scene_object.h"
#include "platform/fps/combat_events.h"

namespace fps {

void WeaponBehavior::StartFiring() {
  shootStartTime = static_cast<float>(runtime().clock().time());
  triggerHeld = true;
  // StopFiring leaves this flag set, so a pull released before anyone polls is still reported.
  // Several pulls before one poll count as one.
  triggerPullPending_ = true;
}

void WeaponBehavior::StopFiring() {
  releaseTime = static_cast<float>(runtime().clock().time());
  triggerHeld = false;
}

void WeaponBehavior::StartMeleeSwing() {
  // A swing of 0.6 s started at time 10 makes calls before 10.6 do nothing, so its strike is not
  // queued again.
  if (meleeSwingDelay() > 0) return;
  meleeSwingEnds_ = static_cast<float>(runtime().clock().time()) + meleeSwingTime;
  meleeStrikePending_ = true;
}

void WeaponBehavior::StartReload() {
  if (isMelee || reloading() || Ammo() >= magazineSize) return;
  reloadEnds = static_cast<float>(runtime().clock().time()) + reloadTime;
  CombatEvent event;
  event.kind = CombatEventKind::kReloadStarted;
  event.weapon = this;
  event.position = MuzzlePoint();
  AnnounceCombat(runtime(), event);
}

engine::Vec3 WeaponBehavior::MuzzlePoint() const {
  if (const engine::SceneObject* point = muzzle.get()) return point->transform().position();
  return transform().position();
}

bool WeaponBehavior::TakeMeleeStrike() {
  const bool due = meleeStrikePending_;
  // Reading clears the flag, so a second reader would get false for the same swing.
  meleeStrikePending_ = false;
  return due;
}

bool WeaponBehavior::TakeTriggerPull() {
  const bool pulled = triggerPullPending_;
  triggerPullPending_ = false;
  return pulled;
}

bool WeaponBehavior::reloading() const { return static_cast<float>(runtime().clock().time()) < reloadEnds; }

float WeaponBehavior::meleeSwingDelay() const {
  const float left = meleeSwingEnds_ - static_cast<float>(runtime().clock().time());
  return left > 0 ? left : 0.0f;
}

void WeaponSet::SwitchTo(WeaponBehavior* weapon) {
  // Unlike SelectSlot, this does not activate or deactivate weapon objects; SelectSlot in turn
  // does not record a switch time.
  SelectWeapon(weapon);
  lastSwitchTime = static_cast<float>(runtime().clock().time());
}

WeaponBehavior* WeaponSet::InSlot(int slot) const {
  // Null stands for a slot outside the list as well as an empty entry, so callers need a single
  // test.
  if (slot < 0 || static_cast<size_t>(slot) >= weaponOrder.size()) return nullptr;
  return weaponOrder[static_cast<size_t>(slot)].get();
}

void WeaponSet::OnStarted() {
  if (weaponOrder.empty()) return;
  const int slot = startSlotKey.empty() ? 0 : runtime().keys().GetInt(startSlotKey);
  WeaponBehavior* chosen = InSlot(slot);
  // Being the starting choice makes the weapon carried, so the fallback below is reached only when
  // the slot holds no weapon.
  if (chosen) chosen->haveWeapon = true;
  if (chosen && chosen->haveWeapon) {
    SelectSlot(slot);
  } else {
    // A slot outside the list (a saved value this set was never given) starts with slot 0.
    runtime().log().Warning("WeaponSet: no weapon in slot " + std::to_string(slot) + " of '" + object().path() +
                            "'; starting with slot 0");
    SelectSlot(0);
  }
}

bool WeaponSet::SelectSlot(int slot) {
  WeaponBehavior* weapon = InSlot(slot);
  if (!weapon) return false;
  SelectWeapon(weapon);
  for (const auto& entry : weaponOrder) {
    // Entries are compared by weapon and not by index, so a weapon listed in two slots stays
    // active.
    if (entry) entry->object().SetActive(entry.get() == weapon);
  }
  return true;
}

int WeaponSet::currentSlot() const {
  for (size_t i = 0; i < weaponOrder.size(); ++i) {
    // The first test keeps empty hands from matching an empty slot, since both would be null. A
    // weapon listed twice reports its lowest slot.
    if (weaponOrder[i] && weaponOrder[i].get() == currentWeapon.get()) return static_cast<int>(i);
  }
  return -1;
}

void WeaponBehavior::Describe(engine::Describer<WeaponBehavior>& d) {
  d.Field("haveWeapon", &WeaponBehavior::haveWeapon);
  d.Field("silentShots", &WeaponBehavior::silentShots);
  d.Field("shootStartTime", &WeaponBehavior::shootStartTime);
  d.Operation("StartFiring", &WeaponBehavior::StartFiring);
  d.Field("firstPersonAimInThirdPerson", &WeaponBehavior::firstPersonAimInThirdPerson);
  d.Field("readyTime", &WeaponBehavior::readyTime);
  d.Field("meleeSwingTime", &WeaponBehavior::meleeSwingTime);
  d.Field("releaseTime", &WeaponBehavior::releaseTime);
  d.Operation("StopFiring", &WeaponBehavior::StopFiring);
  d.Operation("StartMeleeSwing", &WeaponBehavior::StartMeleeSwing);
  d.Field("damage", &WeaponBehavior::damage);
  d.Field("pellets", &WeaponBehavior::pellets);
  d.Field("fireRate", &WeaponBehavior::fireRate);
  d.Field("automatic", &WeaponBehavior::automatic);
  d.Field("hipSpread", &WeaponBehavior::hipSpread);
  d.Field("aimSpread", &WeaponBehavior::aimSpread);
  d.Field("magazineSize", &WeaponBehavior::magazineSize);
  d.Field("reloadTime", &WeaponBehavior::reloadTime);
  d.Field("range", &WeaponBehavior::range);
  d.Field("recoilUp", &WeaponBehavior::recoilUp);
  d.Field("recoilSide", &WeaponBehavior::recoilSide);
  d.Field("headShotMultiplier", &WeaponBehavior::headShotMultiplier);
  d.Field("isMelee", &WeaponBehavior::isMelee);
  d.Field("meleeDamage", &WeaponBehavior::meleeDamage);
  d.Field("meleeRange", &WeaponBehavior::meleeRange);
  d.Field("muzzle", &WeaponBehavior::muzzle);
  d.Field("triggerHeld", &WeaponBehavior::triggerHeld);
}

void WeaponSet::Describe(engine::Describer<WeaponSet>& d) {
  d.Field("currentWeapon", &WeaponSet::currentWeapon);
  d.Field("weaponOrder", &WeaponSet::weaponOrder);
  d.Field("startSlotKey", &WeaponSet::startSlotKey);
  d.Field("lastSwitchTime", &WeaponSet::lastSwitchTime);
  d.Field("offhandThrowActive", &WeaponSet::offhandThrowActive);
}

}  // namespace fps
