#pragma once
// Turns the gun model on the store's screen as the player drags across it: about the world's
// vertical axis through the model's own position, against the drag, by the "Mouse X" motion of
// this frame times the speed and the frame's scaled duration.

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace game {

class dragCode : public engine::Component {
 public:
  float speed = 0;                      // degrees per unit of drag per second; a scene setting
  engine::Ref<engine::SceneObject> gun; // the model that turns

  void Drag();  // bound to the drag surface over the model

  static void Describe(engine::Describer<dragCode>& d);
};

}  // namespace game
