#pragma once
// Steps heard from whoever walks: the player, a soldier. A step sounds each stride of ground the
// object's feet cover (longer strides when running), on the surface under the feet, at the feet;
// crouched or prone (the player's stance, when the object has one) the steps are softer. Steps
// stop while the object is off the ground (jumping, falling) or standing still.

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace game {

class Footsteps : public engine::Component {
 public:
  // Scene settings.
  float walkStride = 1.5f;   // metres between steps at a walk
  float runStride = 2.1f;    // metres between steps at runSpeed and faster
  float runSpeed = 5.0f;     // m/s
  float volume = 0.7f;
  float crouchVolume = 0.35f;
  float proneVolume = 0.2f;
  float maxDistance = 35;    // metres the steps carry
  engine::LayerMask groundMask = engine::kAllLayers;  // what the feet stand on (rays down)

  // Steps sounded so far.
  int steps() const { return steps_; }

  static void Describe(engine::Describer<Footsteps>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  void Step(float speed);

  engine::Vec3 last_{0, 0, 0};
  float travelled_ = 0;
  int steps_ = 0;
};

}  // namespace game
