#pragma once
// The physics service: owns the scene's collision world, keeps collider components in step with
// their transforms, delivers trigger overlaps and answers game code's queries with the hit
// components.
//
// Every query first brings moved colliders up to date (see colliders.h), then follows the rules
// of PhysicsWorld (layer masks, triggers skipped unless asked, ignored pairs, rays from inside a
// solid do not hit it).
//
// Fixed step: sync, trigger overlap test, then OnTriggerEnter / OnTriggerExit on the listeners
// (TriggerListener). With the time scale at 0 there are no fixed steps, so no trigger events.

#include <optional>
#include <span>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"
#include "platform/engine/physics/physics_world.h"

namespace engine {

class Collider;

// One hit of a query. The pointers stay valid for the frame; keep a Ref to hold on longer.
// Colliders added straight to world() by code outside the scene have no component: collider,
// object and transform are then null.
struct PhysicsHit {
  Vec3 point{0, 0, 0};   // on the surface that was hit, world space
  Vec3 normal{0, 0, 0};  // unit, facing back towards the query
  float distance = 0;    // m along the query: from the origin (rays), travel of the centre (sweeps)
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the collider's object (name, tag, layer)
  Transform* transform = nullptr;
};

struct PhysicsQueryOptions {
  bool hitTriggers = false;  // trigger colliders count as hits
  // The query is made on behalf of this collider (an NPC's body, the player's controller): it
  // does not hit it, nor anything it ignores through IgnoreCollision.
  const Collider* ignoreFor = nullptr;
};

class PhysicsService final : public EngineService {
 public:
  PhysicsService() = default;
  const char* name() const override { return "physics"; }
  void FixedStep(Runtime& runtime, float seconds) override;

  // Every collider the ray crosses within maxDistance (m), one hit per collider, nearest first.
  // The span lives until the next RaycastAll.
  std::span<const PhysicsHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                         float maxDistance = kInfiniteDistance,
                                         LayerMask layerMask = kAllLayers,
                                         const PhysicsQueryOptions& options = {});
  // The nearest hit of the same ray.
  std::optional<PhysicsHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfiniteDistance,
                                    LayerMask layerMask = kAllLayers,
                                    const PhysicsQueryOptions& options = {});
  // First hit of a sphere of `radius` (m) whose centre moves from origin along direction.
  std::optional<PhysicsHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance = kInfiniteDistance,
                                       LayerMask layerMask = kAllLayers,
                                       const PhysicsQueryOptions& options = {});
  // The first collider on the segment from a to b (nearest to a), if any.
  std::optional<PhysicsHit> Linecast(const Vec3& a, const Vec3& b, LayerMask layerMask = kAllLayers,
                                     const PhysicsQueryOptions& options = {});

  // Switches collisions between the two off (or back on): queries on behalf of one skip the
  // other, the character controller passes through, and a trigger stops reporting it. Set
  // semantics; kept while either collider is disabled. False when either is not in the world
  // yet (never enabled) or a and b are the same.
  bool IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool IsIgnoring(const Collider& a, const Collider& b) const;

  // Pushes the transform of every non-static collider moved since the last sync to the world;
  // colliders at rest are not looked at. Queries and fixed steps do it themselves; code that
  // talks to world() directly calls it first.
  void SyncTransforms();

  // Colliders marked moved and not pushed yet: the next sync's whole work.
  size_t pendingMoves() const { return moved_.size(); }

  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  // Marks colliders made by scene components (QueryHit::userId), so hits can name them.
  static constexpr uint64_t kComponentColliderId = 0x5343454e45434f4cull;

 private:
  friend class Collider;
  void StartFollowing(Collider& collider);
  void StopFollowing(Collider& collider);
  void MarkMoved(Collider& collider);
  PhysicsHit ToHit(const QueryHit& hit) const;
  // Fills `out`, a hit at its defaults, in place.
  void ToHit(const QueryHit& hit, PhysicsHit& out) const;
  QueryOptions ToWorld(const PhysicsQueryOptions& options) const;
  void DeliverTriggerEvents();

  struct PendingTrigger {
    TriggerEventKind kind = TriggerEventKind::Enter;
    Ref<Collider> trigger;
    Ref<Collider> other;
  };

  PhysicsWorld world_;
  std::vector<Collider*> moved_;  // following colliders whose transform changed since the sync
  std::vector<PhysicsHit> hits_;
  std::vector<PendingTrigger> pendingTriggers_;
};

// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and CharacterController
// with the type registry.
void RegisterPhysicsComponents();

}  // namespace engine
