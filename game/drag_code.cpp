/*
 * Turns horizontal drag input into rotation of the assigned model, one step per Drag call.
 */
#include "game/drag_code.h"

#include "platform/touch/touch_input.h"

namespace game {

void dragCode::Drag() {
  if (!gun) return;
  const float x = touch::Input(runtime()).axis(touch::Axis::MouseX);
  engine::Transform& model = gun->transform();
  // At speed 10, an axis value of 3 over 0.02 s gives -0.6 degrees.
  model.RotateAround(model.position(), engine::kUp, -(x * speed * runtime().clock().deltaTime()));
}

void dragCode::Describe(engine::Describer<dragCode>& d) {
  d.Field("speed", &dragCode::speed);
  d.Field("gun", &dragCode::gun);
  d.Operation("Drag", &dragCode::Drag);
}

}  // namespace game
