/*
 * On start it hands itself to the main camera's rig. Each frame it then tells the rig whether the
 * body must face the view, and matches the model's active state to the rig's third-person flag.
 */
#include "platform/fps/player_body.h"

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/player_character.h"

namespace fps {

void PlayerBody::OnStarted() {
  character_ = GetComponent<PlayerCharacter>();
  // Looked up once: with no rig at this point, OnUpdate does nothing on later frames.
  rig_ = CameraRig::OfMainCamera(runtime());
  if (CameraRig* rig = rig_.get()) rig->playerBody = this;
}

void PlayerBody::OnUpdate() {
  CameraRig* rig = rig_.get();
  if (!rig) return;
  const bool aiming = character_ && character_->aiming;
  rig->constantLooking = alwaysFaceView || aiming;
  if (engine::SceneObject* body = model.get()) {
    if (body->activeSelf() != rig->thirdPersonActive) body->SetActive(rig->thirdPersonActive);
  }
}

void PlayerBody::Describe(engine::Describer<PlayerBody>& d) {
  d.Field("model", &PlayerBody::model);
  d.Field("alwaysFaceView", &PlayerBody::alwaysFaceView);
}

}  // namespace fps
