#include "platform/fps/weapon_set.h"

namespace fps {

void WeaponBehavior::StartFiring() { shootStartTime = static_cast<float>(runtime().clock().time()); }

void WeaponBehavior::StopFiring() { releaseTime = static_cast<float>(runtime().clock().time()); }

void WeaponBehavior::StartMeleeSwing() {
  if (meleeSwingDelay() > 0) return;
  meleeSwingEnds_ = static_cast<float>(runtime().clock().time()) + meleeSwingTime;
}

float WeaponBehavior::meleeSwingDelay() const {
  const float left = meleeSwingEnds_ - static_cast<float>(runtime().clock().time());
  return left > 0 ? left : 0.0f;
}

void WeaponSet::SwitchTo(WeaponBehavior* weapon) {
  SelectWeapon(weapon);
  lastSwitchTime = static_cast<float>(runtime().clock().time());
}

void WeaponBehavior::Describe(engine::Describer<WeaponBehavior>& d) {
  d.Field("silentShots", &WeaponBehavior::silentShots);
  d.Field("shootStartTime", &WeaponBehavior::shootStartTime);
  d.Operation("StartFiring", &WeaponBehavior::StartFiring);
  d.Field("firstPersonAimInThirdPerson", &WeaponBehavior::firstPersonAimInThirdPerson);
  d.Field("readyTime", &WeaponBehavior::readyTime);
  d.Field("meleeSwingTime", &WeaponBehavior::meleeSwingTime);
  d.Field("releaseTime", &WeaponBehavior::releaseTime);
  d.Operation("StopFiring", &WeaponBehavior::StopFiring);
  d.Operation("StartMeleeSwing", &WeaponBehavior::StartMeleeSwing);
}

void WeaponSet::Describe(engine::Describer<WeaponSet>& d) {
  d.Field("currentWeapon", &WeaponSet::currentWeapon);
  d.Field("lastSwitchTime", &WeaponSet::lastSwitchTime);
  d.Field("offhandThrowActive", &WeaponSet::offhandThrowActive);
}

}  // namespace fps
