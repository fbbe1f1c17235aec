#include "platform/fps/walker_stance.h"

#include <algorithm>

#include "platform/engine/core/scene_object.h"
#include "platform/engine/physics/character_controller.h"
#include "platform/fps/player_walker.h"
#include "platform/fps/walker_view_state.h"

namespace fps {

float WalkerStance::LeanOffset() const {
  const WalkerViewState* view = GetComponent<WalkerViewState>();
  // The view state's reach wins, so head and body lean equally far. With a reach of 0.45 and a
  // lean of -0.5 the offset is -0.225 m.
  const float reach = view ? view->leanDistance : leanDistance;
  return std::clamp(leanAmount, -1.0f, 1.0f) * reach;
}

engine::SceneObject* WalkerStance::SeparateColliderObject() const {
  engine::SceneObject* point = leanObject.get();
  engine::SceneObject* holder = leanCollider ? &leanCollider->object() : nullptr;
  // A collider carried by the lean point yields null: moving it as well would apply the offset
  // twice.
  if (!holder || (point && holder->transform().IsChildOf(point->transform()))) return nullptr;
  return holder;
}

void WalkerStance::OnStarted() {
  // The object is remembered together with its rest position, so a later change of leanObject
  // cannot pair this rest with another object.
  leanMoved_ = leanObject;
  if (leanMoved_) leanRest_ = leanMoved_->transform().localPosition();
  colliderMoved_ = SeparateColliderObject();
  if (colliderMoved_) colliderRest_ = colliderMoved_->transform().localPosition();
}

void WalkerStance::OnUpdate() {
  const engine::Vec3 out{LeanOffset(), 0, 0};
  // Only a change is written: a still lean point costs the physics sync nothing.
  if (engine::SceneObject* point = leanMoved_.get(); point && point->transform().localPosition() != leanRest_ + out) {
    point->transform().SetLocalPosition(leanRest_ + out);
  }
  if (engine::SceneObject* holder = colliderMoved_.get();
      holder && holder->transform().localPosition() != colliderRest_ + out) {
    holder->transform().SetLocalPosition(colliderRest_ + out);
  }
}

float WalkerStance::BodyHeight() const {
  const engine::Collider* body = bodyCapsule.get();
  if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(body)) return capsule->height;
  if (const auto* controller = dynamic_cast<const engine::CharacterController*>(body)) return controller->height;
  return 0;
}

bool WalkerStance::Sprinting() const {
  const PlayerWalker* walker = GetComponent<PlayerWalker>();
  return walker && walker->sprintActive;
}

void WalkerStance::DropCarriedObject() { dropTime = static_cast<float>(runtime().clock().time()); }

void WalkerStance::Describe(engine::Describer<WalkerStance>& d) {
  d.Field("bodyCapsule", &WalkerStance::bodyCapsule);
  d.Field("leanObject", &WalkerStance::leanObject);
  d.Field("leanCollider", &WalkerStance::leanCollider);
  d.Field("leanDistance", &WalkerStance::leanDistance);
  d.Field("leanAmount", &WalkerStance::leanAmount);
  d.Field("crouched", &WalkerStance::crouched);
  d.Field("prone", &WalkerStance::prone);
  d.Field("dropTime", &WalkerStance::dropTime);
  d.Operation("DropCarriedObject", &WalkerStance::DropCarriedObject);
}

}  // namespace fps
