#include "platform/fps/hud_readouts.h"

#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/ui/widgets.h"
#include "platform/fps/player_character.h"
#include "platform/fps/weapon_set.h"

namespace fps {
namespace {

void SetText(engine::Label* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

}  // namespace

void AmmoReadout::OnLateUpdate() {
  const WeaponSet* set = weapons.get();
  const WeaponBehavior* weapon = set ? set->CurrentWeapon() : nullptr;
  const bool gun = weapon && !weapon->isMelee;
  SetText(GetComponent<engine::Label>(),
          gun ? std::to_string(weapon->Ammo()) + " / " + std::to_string(weapon->magazineSize) : std::string());

  engine::SceneObject* promptObject = prompt.get();
  if (!promptObject) return;
  std::string say;
  if (gun && weapon->reloading()) {
    say = reloadingText;
  } else if (gun && static_cast<float>(weapon->Ammo()) <= lowShare * static_cast<float>(weapon->magazineSize)) {
    say = reloadText;
  }
  SetText(promptObject->GetComponent<engine::Label>(), say);
  if (promptObject->activeSelf() == say.empty()) promptObject->SetActive(!say.empty());
}

void AmmoReadout::Describe(engine::Describer<AmmoReadout>& d) {
  d.Field("weapons", &AmmoReadout::weapons);
  d.Field("prompt", &AmmoReadout::prompt);
  d.Field("lowShare", &AmmoReadout::lowShare, engine::kNonNegative);
  d.Field("reloadText", &AmmoReadout::reloadText);
  d.Field("reloadingText", &AmmoReadout::reloadingText);
}

void HealthReadout::OnLateUpdate() {
  const PlayerCharacter* character = player.get();
  if (!character) return;
  SetText(GetComponent<engine::Label>(), std::to_string(static_cast<int>(std::ceil(character->hitPoints))));
}

void HealthReadout::Describe(engine::Describer<HealthReadout>& d) { d.Field("player", &HealthReadout::player); }

}  // namespace fps
