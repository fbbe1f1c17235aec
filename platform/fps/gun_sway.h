#pragma once
// Gun sway: the view weapon lags a little behind the look, so a quick turn swings it the other
// way and it settles back when the look stops. It sits on the weapon object; the iron sights add
// its offsets when they place the view weapon. The camera rig switches it off in third person
// and resets its offsets when the view comes back.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace fps {

class MouseLook;

class GunSway : public engine::Component {
 public:
  // ---- Scene settings ----
  float swayAmount = 0.0015f;  // m of sway per degree the look turned this frame. Default 0.0015.
  float maxSway = 0.03f;       // m, largest offset either way. Default 0.03.
  float settleSpeed = 8;       // 1/s, how fast the weapon follows the sway target. Default 8.
  // The look it lags behind. Empty: the look on the main camera's pivot.
  engine::Ref<MouseLook> look;

  // ---- Run-time state ----
  float localSide = 0;   // m, sideways offset of the view weapon, positive to the right
  float localRaise = 0;  // m, upward offset of the view weapon

  static void Describe(engine::Describer<GunSway>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;
};

}  // namespace fps
