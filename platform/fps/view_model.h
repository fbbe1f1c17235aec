#pragma once
// The gun in view: each weapon's model is a child named "Model" of its weapon object (the slots
// already show only the weapon in hand, so the model shown is always the gun held). This sits on
// the weapon object beside the weapon set and moves the model in hand: a slow breathing sway, a
// kick back and up on each shot, a thrust on a melee swing, and a dip and tilt through a reload.
// In third person every model is hidden (the body is seen instead); sway from the look is the
// GunSway's, on the weapon object itself.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {

class WeaponBehavior;
class WeaponSet;

class ViewModel : public engine::Component {
 public:
  // ---- Scene settings ----
  float recoilBack = 0.05f;     // m the gun kicks back on a shot. Default 0.05.
  float recoilPitch = 5;        // degrees the muzzle kicks up on a shot. Default 5.
  float recoilRecovery = 12;    // 1/s, how fast the kick settles. Default 12.
  float breathAmount = 0.004f;  // m of the idle sway. Default 0.004.
  float reloadDip = 0.12f;      // m the gun drops at the middle of a reload. Default 0.12.
  float reloadTilt = 35;        // degrees it rolls then. Default 35.
  float meleeThrust = 0.18f;    // m a knife swing reaches forward. Default 0.18.

  // ---- Run-time state ----
  float kick = 0;               // 0..1, the shot's kick still in the pose
  bool hidden = false;          // third person: no model shown

  static void Describe(engine::Describer<ViewModel>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;

 private:
  void ShowModels(bool shown);
  void Pose(WeaponBehavior& weapon, float dt);

  engine::Ref<WeaponSet> set_;
  engine::Ref<WeaponBehavior> lastWeapon_;
  int lastShots_ = 0;
  float time_ = 0;
};

}  // namespace fps
