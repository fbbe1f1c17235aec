#include "platform/fps/weapon_set.h"

namespace fps {

void WeaponBehavior::StartFiring() { shootStartTime = static_cast<float>(runtime().clock().time()); }

void WeaponBehavior::Describe(engine::Describer<WeaponBehavior>& d) {
  d.Field("silentShots", &WeaponBehavior::silentShots);
  d.Field("shootStartTime", &WeaponBehavior::shootStartTime);
  d.Operation("StartFiring", &WeaponBehavior::StartFiring);
}

void WeaponSet::Describe(engine::Describer<WeaponSet>& d) { d.Field("currentWeapon", &WeaponSet::currentWeapon); }

}  // namespace fps
