/*
 * Checks the object's horizontal distance from the origin each update and, beyond the limit, moves
 * the scene's roots back by that offset. Static colliders are then put into the physics world
 * again, and the time is recorded.
 */
#include "platform/fps/world_recenter.h"

#include <vector>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/colliders.h"

namespace fps {

void WorldRecenter::OnUpdate() {
  if (recenterDistance <= 0) return;
  const engine::Vec3 position = transform().position();
  // Squares are compared, which needs no root: with a limit of 1000, (600, 800) lies exactly on it
  // and does not trigger.
  if (position.x * position.x + position.z * position.z > recenterDistance * recenterDistance) Recenter();
}

void WorldRecenter::Recenter() {
  engine::Scene* scene = runtime().activeScene();
  if (!scene) return;
  const engine::Vec3 player = transform().position();
  // Computed before the loop, because moving the player's own root changes its position. Heights
  // stay as they are.
  const engine::Vec3 shift{-player.x, 0, -player.z};
  std::vector<engine::Collider*> colliders;
  for (engine::SceneObject* root : scene->roots) {
    if (root->destroyRequested()) continue;
    root->transform().SetPosition(root->transform().position() + shift);
    root->GetComponentsInChildren(colliders, true);
  }
  // Static colliders are placed only when they enter the world; moving ones follow by themselves.
  for (engine::Collider* collider : colliders) {
    // Colliders that are off are skipped, since the toggle below would leave them switched on.
    if (!collider->isStatic || !collider->isActiveAndEnabled()) continue;
    collider->SetEnabled(false);
    collider->SetEnabled(true);
  }
  lastRecenterTime = static_cast<float>(runtime().clock().time());
}

void WorldRecenter::Describe(engine::Describer<WorldRecenter>& d) {
  d.Field("recenterDistance", &WorldRecenter::recenterDistance);
  d.Operation("Recenter", &WorldRecenter::Recenter);
}

}  // namespace fps
