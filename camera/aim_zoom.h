#pragma once
// Aiming a gun with a magnification (its `aimZoom` above 1: the marksman rifle, the sniper)
// narrows the main camera's field of view by that factor and slows the look by the same, easing
// in and out; a gun not yet ready after a switch does not magnify. On the main camera, beside
// the rig.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_character.h"

namespace camera {

class AimZoom : public engine::Component {
 public:
  // Scene settings.
  engine::Ref<fps::PlayerCharacter> player;  // whose aiming and weapon count
  engine::Ref<fps::MouseLook> look;          // slowed while magnified
  float zoomSpeed = 8;                       // units of magnification per second the view eases by
  // Run-time state.
  float zoom = 1;  // the magnification now: 1 is the plain view

  static void Describe(engine::Describer<AimZoom>& d);

 protected:
  void OnStarted() override;
  void OnLateUpdate() override;

 private:
  float baseFieldOfView_ = 60;
};

}  // namespace camera
