#include "platform/fps/player_mover.h"

#include "platform/engine/core/scene_object.h"
#include "platform/fps/camera_rig.h"
#include "platform/fps/mouse_look.h"
#include "platform/fps/player_character.h"

namespace fps {

void PlayerMover::OnCreated() {
  // The root-removal option: the player leaves its parent and stands at the top of the scene.
  const PlayerCharacter* character = GetComponent<PlayerCharacter>();
  if (character && character->removeRootOnStart && transform().parent()) transform().SetParent(nullptr, true);
}

void PlayerMover::Teleport(const engine::Vec3& position, float yaw) {
  transform().SetPositionAndRotation(position, engine::Euler(0, yaw, 0));
  lastMoveTime = static_cast<float>(runtime().clock().time());
  CameraRig* rig = CameraRig::OfMainCamera(runtime());
  if (!rig) return;
  rig->movingTime = lastMoveTime;
  // The look turns with the player, or it would turn the body straight back.
  const engine::Transform* camera = rig->mainCameraTransform();
  MouseLook* look = camera && camera->parent() ? camera->parent()->object().GetComponent<MouseLook>() : nullptr;
  if (look) look->yaw = yaw;
}

void PlayerMover::MoveToDestination() {
  const engine::SceneObject* spot = destination.get();
  if (!spot) return;
  Teleport(spot->transform().position(), engine::EulerAngles(spot->transform().rotation()).y);
}

void PlayerMover::Describe(engine::Describer<PlayerMover>& d) {
  d.Field("destination", &PlayerMover::destination);
  d.Operation("MoveToDestination", &PlayerMover::MoveToDestination);
}

}  // namespace fps
