#pragma once
// The camera rig as the NPCs read it, for scenes without the game's own rig: the player object
// and the weapon object, known from its creation on. Registered as "NpcCameraRig".

#include "platform/engine/core/reflection.h"
#include "platform/fps/camera_rig.h"

namespace testsupport {

class NpcCameraRig : public fps::CameraRig {
 public:
  engine::Ref<engine::SceneObject> weapons;  // becomes weaponObj at creation

  static void Describe(engine::Describer<NpcCameraRig>& d) {
    d.Inherit<fps::CameraRig>();
    d.Field("weapons", &NpcCameraRig::weapons);
  }
  static void Register() { engine::TypeRegistry::Instance().Register<NpcCameraRig>("NpcCameraRig"); }

 protected:
  void OnCreated() override {
    weaponObj = weapons;
    mainCameraObj = &object();
  }
};

}  // namespace testsupport
