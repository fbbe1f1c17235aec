#pragma once
// The player walker's body as others perceive it: the body capsule, the lean point and its
// collider, how far the player leans, the stance, and when the player last let go of a carried
// object. NPCs read it to see and hear the player; the movement code that drives it writes it.
// It sits on the player object next to the PlayerWalker, whose sprint state it reports.
//
// The lean point follows the lean: every frame it stands `leanDistance` times the lean amount
// to the right of where the scene placed it (in its parent's frame, the player's when it is a
// child of the player), and so does the lean collider's object when that is not the lean point
// or under it. The head leans as far (the view state's leanDistance, when the player has one).

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/physics/colliders.h"

namespace fps {

class WalkerStance : public engine::Component {
 public:
  // Scene settings.
  // The player's body: a CapsuleCollider, or the CharacterController the player walks with.
  // Empty: no body to see (NPCs then neither hear the player nor aim at it).
  engine::Ref<engine::Collider> bodyCapsule;
  // Run time: the one warning of a missing body has been given (npc).
  bool noBodyReported = false;
  // The lean point: an object (usually a child of the player) that moves out sideways while the
  // player leans round a corner. Empty when the player cannot lean.
  engine::Ref<engine::SceneObject> leanObject;
  engine::Ref<engine::Collider> leanCollider;  // the collider on the lean point; may be empty
  // Sideways reach (m) of the lean point at a full lean, when the player has no view state to
  // take the head's from. Default 0.45.
  float leanDistance = 0.45f;

  // Run-time state.
  float leanAmount = 0;   // -1 full lean left .. 1 full lean right; near 0 standing upright
  bool crouched = false;
  bool prone = false;
  // Game time (s) at which the player last let go of a carried object; -16 until the first.
  float dropTime = -16;

  // The body capsule's height as authored (tip to tip, m, before the object's scale); 0
  // without a capsule or controller.
  float BodyHeight() const;
  // The PlayerWalker on the same object sprints.
  bool Sprinting() const;
  // The player lets go of what it carries now.
  void DropCarriedObject();

  // Sideways offset (m) of the lean point from where the scene placed it, right positive.
  float LeanOffset() const;

  static void Describe(engine::Describer<WalkerStance>& d);

 protected:
  void OnStarted() override;
  void OnUpdate() override;

 private:
  engine::SceneObject* SeparateColliderObject() const;

  engine::Vec3 leanRest_{0, 0, 0};          // the lean point's local position as placed
  engine::Vec3 colliderRest_{0, 0, 0};      // the same for a separate lean collider
  engine::Ref<engine::SceneObject> leanMoved_;      // the object the rest was taken from
  engine::Ref<engine::SceneObject> colliderMoved_;
};

}  // namespace fps
