#include "camera/aim_zoom.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/math/math.h"
#include "platform/engine/render/render_components.h"
#include "platform/fps/weapon_set.h"

namespace camera {

void AimZoom::OnStarted() {
  if (const auto* camera = GetComponent<engine::Camera>()) baseFieldOfView_ = camera->fieldOfView;
}

void AimZoom::OnLateUpdate() {
  const float deltaTime = runtime().clock().deltaTime();
  if (deltaTime <= 0) return;  // paused: the view stays as it is
  float wanted = 1;
  if (const fps::PlayerCharacter* character = player.get(); character && character->aiming && !character->dead()) {
    const engine::SceneObject* weaponObject = character->weaponObject.get();
    const fps::WeaponSet* set = weaponObject ? weaponObject->GetComponent<fps::WeaponSet>() : nullptr;
    const fps::WeaponBehavior* weapon = set ? set->CurrentWeapon() : nullptr;
    const float now = static_cast<float>(runtime().clock().time());
    if (weapon && now >= set->lastSwitchTime + weapon->readyTime) wanted = std::max(1.0f, weapon->aimZoom);
  }
  zoom = engine::MoveTowards(zoom, wanted, zoomSpeed * deltaTime);
  if (auto* camera = GetComponent<engine::Camera>()) camera->fieldOfView = baseFieldOfView_ / zoom;
  if (fps::MouseLook* turn = look.get()) turn->lookScale = 1 / zoom;
}

void AimZoom::Describe(engine::Describer<AimZoom>& d) {
  d.Field("player", &AimZoom::player);
  d.Field("look", &AimZoom::look);
  d.Field("zoomSpeed", &AimZoom::zoomSpeed);
}

}  // namespace camera
