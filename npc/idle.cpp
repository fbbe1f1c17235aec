// What an NPC does while it is not fighting, and the two routines that run for its whole life
// (footsteps and model yaw).
//
// The watch and patrol loops are not written yet: for now each ends as soon as it starts, so a
// spawned NPC travels to its home point or first waypoint and stays there.

#include "npc/ai.h"

namespace npc {
namespace {

// How fast the model turns to its standing or moving yaw, degrees per second.
constexpr float kModelYawSpeed = 180;

}  // namespace

engine::Routine AI::StandWatch() { co_return; }

engine::Routine AI::Patrol() { co_return; }

engine::Routine AI::PlayFootSteps() {
  for (;;) {
    // 1. A step at the walking or running pace that SetSpeed chose.
    engine::AudioSource* source = footstepsFx.get();
    if (!footSteps.empty() && stepInterval > 0 && source) {
      const auto& step = footSteps[static_cast<size_t>(runtime().random().Index(static_cast<int>(footSteps.size())))];
      source->pitch = 1;
      source->volume = footStepVol;
      source->clip = step;
      source->PlayOneShot(step);
    }
    // 2. Standing (-1) checks again on the next frame.
    co_await engine::Seconds(stepInterval);
  }
}

engine::Routine AI::UpdateModelYaw() {
  for (;;) {
    const float wanted = stepInterval > 0 ? movingYaw : idleYaw;
    yawAmt = engine::MoveTowards(yawAmt, wanted, runtime().clock().deltaTime() * kModelYawSpeed);
    if (engine::SceneObject* model = objectWithAnims.get()) model->transform().SetLocalEulerAngles({0, yawAmt, 0});
    co_await engine::NextFrame();
  }
}

}  // namespace npc
