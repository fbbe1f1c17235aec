#pragma once
// The head's walking motion: a step cycle that sways the view sideways, dips it at every step
// and tilts it a little, blended in while the walker moves on the ground and out when it stops.
// It sits on the camera pivot; the camera rig scales its output with the iron sights' bob
// amounts and adds it to the first-person view.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace fps {

class WalkerViewState;

class CameraAnimation : public engine::Component {
 public:
  // ---- Scene settings ----
  float stepCycles = 1.7f;       // step cycles per second while walking (two steps each)
  float sprintCycleFactor = 1.4f; // faster cycle while sprinting
  float blendSpeed = 4.0f;       // 1/s at which the motion fades in and out

  // ---- Run-time state, each in -1 .. 1 ----
  engine::Vec2 animatedPosition{0, 0};   // x sideways, y up
  engine::Vec3 animatedAngles{0, 0, 0};  // pitch, yaw, roll

  static void Describe(engine::Describer<CameraAnimation>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  engine::Ref<WalkerViewState> walker_;
  float phase_ = 0;   // cycles
  float weight_ = 0;  // 0 still .. 1 walking
};

}  // namespace fps
