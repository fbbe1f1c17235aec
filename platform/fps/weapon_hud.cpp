#include "platform/fps/weapon_hud.h"

#include "platform/engine/core/scene_object.h"
#include "platform/fps/weapon_set.h"

namespace fps {

void WeaponNameLabel::OnLateUpdate() {
  const WeaponSet* set = weapons.get();
  engine::Label* label = GetComponent<engine::Label>();
  if (!set || !label) return;
  const WeaponBehavior* weapon = set->CurrentWeapon();
  label->text = !weapon ? std::string() : weapon->displayName.empty() ? weapon->object().name() : weapon->displayName;
}

void WeaponNameLabel::Describe(engine::Describer<WeaponNameLabel>& d) { d.Field("weapons", &WeaponNameLabel::weapons); }

}  // namespace fps
