#pragma once
// Collider components: the shapes scene objects give the physics world. Each takes its object's
// layer and world transform (position, rotation and scale) and is in the world while it is
// enabled on an active object.
//
// Moving: a collider that is not static follows its transform. A write to the transform (or to
// an ancestor's, or to the object's layer) marks the collider moved, and the physics service
// pushes the marked ones before every query and every fixed step, so an object moved by game
// code is hit at its new place by the very next query while colliders at rest cost a query
// nothing. A static collider
// (isStatic) is placed when it is enabled and not looked at again: level geometry costs nothing
// per frame, and moving it has no effect until it is disabled and enabled again.
//
// Shape settings (size, radius, mesh) are read when the collider first enters the world; after
// changing them at run time call Rebuild().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/reflection.h"
#include "platform/engine/core/scene_file.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace engine {

class PhysicsService;
class PhysicsWorld;

class Collider : public Component, private TransformObserver {
 public:
  // Scene settings.
  Vec3 center{0, 0, 0};   // shape offset in the object's own frame, m (scaled with the object)
  bool isTrigger = false;  // reports overlaps with the player instead of blocking
  bool isStatic = false;   // never moves: placed once when enabled, skipped by the per-query sync

  ~Collider() override;

  // The collider in the physics world; null before it was first enabled, when the physics world
  // refused its settings (logged) or without a physics service.
  ColliderHandle handle() const { return handle_; }
  // Seen by queries and triggers right now.
  bool inWorld() const;
  // Re-creates the world collider from the current shape settings. Drops its ignore pairs.
  void Rebuild();

 protected:
  // The shape in the object's own frame, before scale.
  virtual ColliderShape MakeShape() const = 0;
  // Creates the collider in the world at the current transform; throws std::invalid_argument
  // for settings the world refuses.
  virtual ColliderHandle CreateInWorld(PhysicsWorld& world);
  // Pushes the transform's pose, scale and layer when they differ from what was pushed last
  // (all of them when `force`).
  virtual void FollowTransform(PhysicsWorld& world, bool force);
  virtual void RemoveFromWorld(PhysicsWorld& world);

  // The description of the collider at the current transform.
  ColliderDesc CurrentDesc() const;
  void WarnOnce(const std::string& problem);
  PhysicsService* service() const { return service_; }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnTransformChanged() override;

  // The fields every collider kind shares, for the Describe of each kind.
  template <class T>
  static void DescribeCommon(Describer<T>& d) {
    d.Field("center", static_cast<Vec3 T::*>(&Collider::center));
    d.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    d.Field("isStatic", static_cast<bool T::*>(&Collider::isStatic));
  }

 private:
  friend class PhysicsService;
  void Release();

  PhysicsService* service_ = nullptr;
  ColliderHandle handle_{};
  bool following_ = false;  // not static and enabled: observes its transform
  int movedSlot_ = -1;      // index in the service's list of moved colliders, -1 when not in it
  bool warned_ = false;
  Vec3 pushedPosition_{0, 0, 0};
  Quat pushedRotation_ = kIdentity;
  Vec3 pushedScale_{1, 1, 1};
  int pushedLayer_ = 0;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};  // full edge lengths along the object's axes, m (> 0 each)

  static void Describe(Describer<BoxCollider>& d);

 protected:
  ColliderShape MakeShape() const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;  // m, > 0

  static void Describe(Describer<SphereCollider>& d);

 protected:
  ColliderShape MakeShape() const override;
};

// Upright along the object's y axis.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;  // m, > 0
  float height = 2.0f;  // tip to tip, m; raised to 2 * radius when smaller

  static void Describe(Describer<CapsuleCollider>& d);

 protected:
  ColliderShape MakeShape() const override;
};

// A triangle soup in the object's own frame; both faces block queries. For the navigation bake
// a walkable face is wound so that cross(b - a, c - a) points up.
class MeshCollider final : public Collider {
 public:
  std::vector<Vec3> vertices;     // m
  std::vector<uint32_t> indices;  // three per triangle, each < vertices.size()

  MeshCollider() { isStatic = true; }
  static void Describe(Describer<MeshCollider>& d);

 protected:
  ColliderShape MakeShape() const override;
};

// Components that want to hear about trigger overlaps derive from this too. The physics service
// calls it on every active, enabled component of the trigger's object (with `other` the player's
// character controller) and of the player's object (with `other` the trigger), once when the
// overlap begins and once when it ends, during the fixed step.
class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

// What a collider component of a scene file describes, read from its raw fields without making
// the component: the navigation bake reads level geometry this way on the loader's thread.
struct ColliderBlueprint {
  ColliderShape shape = BoxShape{};  // before scale
  Vec3 center{0, 0, 0};
  bool isTrigger = false;
  bool isStatic = false;
};

struct ColliderBlueprintResult {
  std::optional<ColliderBlueprint> collider;  // empty when the component is no collider kind
  std::string error;                          // a field that does not decode, with its name
};

// Reads a BoxCollider, SphereCollider, CapsuleCollider or MeshCollider; fields the file leaves
// out take the kind's defaults. Thread-safe once the kinds are registered.
ColliderBlueprintResult ReadColliderBlueprint(const ComponentBlueprint& component);

}  // namespace engine
