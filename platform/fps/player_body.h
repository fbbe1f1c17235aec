#pragma once
// The player's body as the camera shows it: the body model is seen in third person and hidden
// in first person (where it would fill the view), and a body that must keep facing the view
// (a scene setting, or while aiming) forbids the third-person idle orbit. It sits on the player
// object and registers itself with the camera rig when it starts.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {

class CameraRig;
class PlayerCharacter;

class PlayerBody : public engine::Component {
 public:
  // ---- Scene settings ----
  // The body model shown in third person; may be empty.
  engine::Ref<engine::SceneObject> model;
  // The body always faces where the player looks, so the camera never orbits it idle.
  bool alwaysFaceView = false;

  // ---- Run-time state ----
  // Game time (s) at which the view last came back to first person; written by the camera rig.
  // -1 before the first.
  float thirdPersonSwitchTime = -1;

  static void Describe(engine::Describer<PlayerBody>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  engine::Ref<CameraRig> rig_;
  engine::Ref<PlayerCharacter> character_;
};

}  // namespace fps
