#include "game/footsteps.h"

#include <cmath>

#include "game/combat_sounds.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/physics_service.h"
#include "platform/fps/step_events.h"
#include "platform/fps/walker_stance.h"

namespace game {

namespace {
// Faster up or down than this is a jump or a fall, not a walk (a stair or slope stays under it).
constexpr float kAirborneSpeed = 2.5f;
// Slower than this is standing (a nudge, a lean).
constexpr float kStandingSpeed = 0.4f;
}  // namespace

void Footsteps::OnStarted() { last_ = transform().position(); }

void Footsteps::OnUpdate() {
  const float dt = runtime().clock().deltaTime();
  const engine::Vec3 now = transform().position();
  const engine::Vec3 moved = now - last_;
  last_ = now;
  if (dt <= 0) return;
  const float horizontal = std::sqrt(moved.x * moved.x + moved.z * moved.z);
  const float speed = horizontal / dt;
  // A teleport (a respawn, a level move) is no stride.
  if (std::abs(moved.y) / dt > kAirborneSpeed || speed > 20) return;
  if (speed < kStandingSpeed) {
    // Setting off again, the first step comes soon.
    travelled_ = std::min(travelled_, walkStride * 0.5f);
    return;
  }
  travelled_ += horizontal;
  const float stride = speed >= runSpeed ? runStride : walkStride;
  if (travelled_ < stride) return;
  travelled_ -= stride;
  Step(speed);
}

void Footsteps::Step(float) {
  const engine::Vec3 feet = transform().position();
  float level = volume;
  if (const auto* stance = GetComponent<fps::WalkerStance>()) {
    if (stance->prone) {
      level = proneVolume;
    } else if (stance->crouched) {
      level = crouchVolume;
    }
  }
  // Heard whether or not a sound plays (a headless run has none).
  fps::AnnounceStep(runtime(), {&object(), feet, level, maxDistance});
  CombatSounds* sounds = CombatSounds::active;
  if (!sounds || &sounds->runtime() != &runtime()) return;
  engine::SurfaceKind surface = engine::SurfaceKind::Ground;
  if (auto* physics = runtime().service<engine::PhysicsService>()) {
    if (auto hit = physics->Raycast(feet + engine::Vec3{0, 0.3f, 0}, {0, -1, 0}, 2.5f, groundMask)) {
      surface = SurfaceOf(hit->object);
    }
  }
  // Four recordings a surface, taken in turn with a random skip so no pattern is heard.
  const int pick = steps_ + runtime().random().Index(3);
  sounds->PlayAt(StepSlot(surface, pick), &feet, level, maxDistance);
  ++steps_;
}

void Footsteps::Describe(engine::Describer<Footsteps>& d) {
  d.Field("walkStride", &Footsteps::walkStride, engine::kNonNegative);
  d.Field("runStride", &Footsteps::runStride, engine::kNonNegative);
  d.Field("runSpeed", &Footsteps::runSpeed, engine::kNonNegative);
  d.Field("volume", &Footsteps::volume, engine::kNonNegative);
  d.Field("crouchVolume", &Footsteps::crouchVolume, engine::kNonNegative);
  d.Field("proneVolume", &Footsteps::proneVolume, engine::kNonNegative);
  d.Field("maxDistance", &Footsteps::maxDistance, engine::kNonNegative);
  d.Field("groundMask", &Footsteps::groundMask);
}

}  // namespace game
