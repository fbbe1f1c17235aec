/*
 * Turns walking into a repeating head motion. Each update moves a blend weight towards 1 or 0,
 * advances the cycle phase while walking, and derives position and angles from the two.
 */
#include "platform/fps/camera_animation.h"

#include <cmath>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/walker_view_state.h"

namespace fps {
namespace {

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

void CameraAnimation::OnStarted() {
  const CameraRig* rig = CameraRig::OfMainCamera(runtime());
  // Looked up once; without a walker the weight stays at 0 and the view still.
  if (rig && rig->playerObj) walker_ = rig->playerObj->GetComponent<WalkerViewState>();
}

void CameraAnimation::OnUpdate() {
  const float deltaTime = runtime().clock().deltaTime();
  const WalkerViewState* walker = walker_.get();
  const bool walking = walker && walker->moving() && !walker->jumping && walker->fallingDistance <= 0;
  // At the default speed of 4 a full fade takes a quarter of a second.
  weight_ = engine::MoveTowards(weight_, walking ? 1.0f : 0.0f, blendSpeed * deltaTime);
  if (walking) {
    const float pace = walker->sprinting() ? sprintCycleFactor : 1.0f;
    // Wrapped to stay below 1. The phase holds when walking stops, so the pose fades out without a
    // jump.
    phase_ = std::fmod(phase_ + deltaTime * stepCycles * pace, 1.0f);
  }
  // Sway once per cycle; dip and nod at each of its two steps.
  const float sway = std::sin(kTwoPi * phase_);
  const float step = std::cos(2 * kTwoPi * phase_);
  // The dip only goes down: at phase 0.25 `step` is -1 and y is -1, at phase 0 y is 0.
  animatedPosition = engine::Vec2{sway, 0.5f * (step - 1)} * weight_;
  animatedAngles = engine::Vec3{0.5f * step, 0.25f * sway, sway} * weight_;
}

void CameraAnimation::Describe(engine::Describer<CameraAnimation>& d) {
  d.Field("stepCycles", &CameraAnimation::stepCycles);
  d.Field("sprintCycleFactor", &CameraAnimation::sprintCycleFactor);
  d.Field("blendSpeed", &CameraAnimation::blendSpeed);
}

}  // namespace fps
