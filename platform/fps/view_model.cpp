#include "platform/fps/view_model.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/weapon_set.h"

namespace fps {
namespace {

constexpr float kPi = 3.14159265f;

engine::Transform* ModelOf(const WeaponBehavior& weapon) { return weapon.transform().Find("Model"); }

}  // namespace

void ViewModel::OnStarted() { set_ = GetComponent<WeaponSet>(); }

void ViewModel::ShowModels(bool shown) {
  WeaponSet* set = set_.get();
  if (!set) return;
  for (const auto& entry : set->weaponOrder) {
    if (!entry) continue;
    if (engine::Transform* model = ModelOf(*entry); model && model->object().activeSelf() != shown) {
      model->object().SetActive(shown);
    }
  }
  if (WeaponBehavior* held = set->CurrentWeapon()) {
    if (engine::Transform* model = ModelOf(*held); model && model->object().activeSelf() != shown) {
      model->object().SetActive(shown);
    }
  }
}

void ViewModel::OnLateUpdate() {
  const CameraRig* rig = CameraRig::OfMainCamera(runtime());
  const bool third = rig && rig->thirdPersonActive;
  if (third != hidden) {
    hidden = third;
    ShowModels(!hidden);
  }
  WeaponSet* set = set_.get();
  WeaponBehavior* weapon = set ? set->CurrentWeapon() : nullptr;
  if (!weapon) return;
  if (weapon != lastWeapon_.get()) {
    // A gun just taken in hand starts at rest, its earlier shots not kicking it.
    lastWeapon_ = weapon;
    lastShots_ = weapon->shotsFired;
    kick = 0;
    if (hidden) ShowModels(false);
  }
  Pose(*weapon, runtime().clock().deltaTime());
}

void ViewModel::Pose(WeaponBehavior& weapon, float dt) {
  engine::Transform* model = ModelOf(weapon);
  if (!model) return;
  time_ += dt;
  if (weapon.shotsFired != lastShots_) {
    kick = 1;
    lastShots_ = weapon.shotsFired;
  }
  kick *= std::exp(-recoilRecovery * std::max(dt, 0.0f));

  const float now = static_cast<float>(runtime().clock().time());
  float reload = 0;  // 0 at rest, 1 at the middle of a reload
  if (weapon.reloading() && weapon.reloadTime > 0) {
    const float progress = std::clamp(1 - (weapon.reloadEnds - now) / weapon.reloadTime, 0.0f, 1.0f);
    reload = std::sin(progress * kPi);
  }
  float thrust = 0;
  if (const float left = weapon.meleeSwingDelay(); left > 0 && weapon.meleeSwingTime > 0) {
    thrust = std::sin(std::clamp(1 - left / weapon.meleeSwingTime, 0.0f, 1.0f) * kPi);
  }

  const engine::Vec3 breath{std::sin(time_ * 1.3f) * breathAmount, std::sin(time_ * 2.6f) * breathAmount * 0.6f, 0};
  model->SetLocalPosition(breath + engine::Vec3{0, -reload * reloadDip, -kick * recoilBack + thrust * meleeThrust});
  // Negative pitch raises the muzzle.
  model->SetLocalRotation(engine::Euler(-kick * recoilPitch + reload * reloadTilt * 0.5f, 0, reload * reloadTilt));
}

void ViewModel::Describe(engine::Describer<ViewModel>& d) {
  d.Field("recoilBack", &ViewModel::recoilBack);
  d.Field("recoilPitch", &ViewModel::recoilPitch);
  d.Field("recoilRecovery", &ViewModel::recoilRecovery);
  d.Field("breathAmount", &ViewModel::breathAmount);
  d.Field("reloadDip", &ViewModel::reloadDip);
  d.Field("reloadTilt", &ViewModel::reloadTilt);
  d.Field("meleeThrust", &ViewModel::meleeThrust);
}

}  // namespace fps
