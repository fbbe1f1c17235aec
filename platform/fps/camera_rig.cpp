/*
 * Finds the main camera's transform and its rig for other components, and registers the rig's
 * fields by name for reflection.
 */
#include "platform/fps/camera_rig.h"

#include "platform/fps/player_body.h"

namespace fps {

// Falls back to the rig's own transform when no camera object is set, so the result is never null.
engine::Transform* CameraRig::mainCameraTransform() const {
  engine::SceneObject* camera = mainCameraObj.get();
  return camera ? &camera->transform() : &transform();
}

// Null when there is no main camera or it carries no rig, so callers must check, as
// CameraAnimation::OnStarted does.
CameraRig* CameraRig::OfMainCamera(const engine::Runtime& runtime) {
  engine::SceneObject* camera = runtime.MainCameraObject();
  return camera ? camera->GetComponent<CameraRig>() : nullptr;
}

void CameraRig::Describe(engine::Describer<CameraRig>& d) {
  d.Field("playerObj", &CameraRig::playerObj);
  d.Field("thirdPersonActive", &CameraRig::thirdPersonActive);
  d.Field("camSmoothSpeed", &CameraRig::camSmoothSpeed);
  d.Field("movingTime", &CameraRig::movingTime);
  d.Field("constantLooking", &CameraRig::constantLooking);
  d.Field("viewUnderwater", &CameraRig::viewUnderwater);
  d.Field("CameraAnglesAnim", &CameraRig::CameraAnglesAnim);
  d.Field("playerBody", &CameraRig::playerBody);
}

}  // namespace fps
