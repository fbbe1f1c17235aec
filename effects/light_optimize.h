#pragma once
// A light that costs nothing far away: on while the player is nearer than availableDistance,
// off while farther, and left as it was at exactly that distance. Re-tested every frame.

#include "platform/engine/core/handle.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/render/render_components.h"

namespace effects {

class LightOptimize : public engine::Component {
 public:
  // Scene setting: metres. Left at 0 the light stays off but at the light's own position.
  float availableDistance = 0;

  // Run-time state.
  float Distance = 0;  // metres from the player, measured this frame
  engine::Ref<engine::Light> Lightcomponent;
  engine::Ref<engine::SceneObject> Player;  // the object tagged "Player" when the scene started

  static void Describe(engine::Describer<LightOptimize>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;
};

}  // namespace effects
