/*
 * Turns this frame's look movement into two clamped offsets and eases toward them. It moves
 * nothing itself: IronSights reads the offsets when it places the weapon.
 */
#include "platform/fps/gun_sway.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/mouse_look.h"

namespace fps {

void GunSway::OnStarted() {
  // A look set in the scene wins; otherwise only the camera's direct parent is searched, and
  // without one the offsets stay untouched.
  if (look) return;
  const CameraRig* rig = CameraRig::OfMainCamera(runtime());
  const engine::Transform* camera = rig ? rig->mainCameraTransform() : nullptr;
  if (camera && camera->parent()) look = camera->parent()->object().GetComponent<MouseLook>();
}

void GunSway::OnUpdate() {
  const MouseLook* source = look.get();
  if (!source) return;
  // Turning right swings the gun left; looking up dips it.
  const float side = std::clamp(-source->horizontalDelta * swayAmount, -maxSway, maxSway);
  // At the default 0.0015, a delta of 10 degrees asks for -0.015 m, and anything past 20 is held
  // at 0.03 m.
  const float raise = std::clamp(-source->verticalDelta * swayAmount, -maxSway, maxSway);
  const float blend = runtime().clock().deltaTime() * settleSpeed;
  localSide = engine::Lerp(localSide, side, blend);
  localRaise = engine::Lerp(localRaise, raise, blend);
}

void GunSway::Describe(engine::Describer<GunSway>& d) {
  d.Field("swayAmount", &GunSway::swayAmount);
  d.Field("maxSway", &GunSway::maxSway);
  d.Field("settleSpeed", &GunSway::settleSpeed);
  d.Field("look", &GunSway::look);
}

}  // namespace fps
