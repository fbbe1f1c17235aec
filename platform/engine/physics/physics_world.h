#pragma once
// The engine's collision world: colliders on layers and the queries game code asks of them
// (rays, sphere and capsule sweeps, line tests, trigger overlaps). Query-only: nothing here
// simulates bodies. Runs on Bullet (float build) behind this interface.
//
// Rules every query follows:
//   - Bounds are current: a collider moved, scaled, re-layered or re-enabled is seen at its new
//     state by the very next query.
//   - Layer masks: a collider is seen when LayerBit(collider.layer) is in the query's mask.
//   - Triggers are skipped unless QueryOptions::hitTriggers is set.
//   - Disabled colliders are never seen.
//   - QueryOptions::ignoreFor skips that collider and every collider paired with it through
//     IgnoreCollision.
//   - Rays that start inside a box, sphere or capsule do not hit that collider (they do hit
//     everything they later enter from outside). Triangle meshes have no inside: both faces of
//     every triangle block a ray.
//   - Sweeps (SphereCast, CapsuleCast) ignore a box, sphere or capsule the shape already overlaps
//     by more than kStartOverlapTolerance at the origin, so a shape can always leave what it is
//     stuck in. A shape touching a surface at the start (or cutting a mesh triangle) hits it at
//     distance 0 if it moves into it, and not at all if it moves away from it or along it.
//   - A query with a zero direction or a maxDistance <= 0 hits nothing. maxDistance may be
//     kInfiniteDistance.
//
// Single-threaded; results handed out as spans stay valid until the next call of the same kind.

#include <memory>
#include <optional>
#include <span>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace engine {

// How deep (m) a sweep's shape may overlap a collider at its origin and still hit it.
constexpr float kStartOverlapTolerance = 0.001f;

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  // Fixed in memory: movers and scene components keep a reference to it.
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- Colliders ---------------------------------------------------------------------------

  // Adds a collider. Throws std::invalid_argument when the description cannot make a solid
  // (layer outside [0, 31], non-positive size, zero scale component, non-finite numbers, a mesh
  // with no triangles or an index out of range).
  ColliderHandle AddCollider(const ColliderDesc& desc);
  // Returns false for a stale or null handle. Drops the collider's ignore pairs, its tracking
  // and its trigger overlaps without events (its owner is going away).
  bool RemoveCollider(ColliderHandle collider);
  bool IsValid(ColliderHandle collider) const;
  // The collider's current description (pose, layer, enabled as last set), or nullptr for a
  // stale handle. Valid until the collider is changed or removed.
  const ColliderDesc* Describe(ColliderHandle collider) const;

  // Each setter returns false and changes nothing for a stale handle, and throws
  // std::invalid_argument for values AddCollider would refuse.
  bool SetPose(ColliderHandle collider, const Vec3& position, const Quat& rotation);
  bool SetScale(ColliderHandle collider, const Vec3& scale);
  bool SetLayer(ColliderHandle collider, int layer);
  bool SetEnabled(ColliderHandle collider, bool enabled);

  // Set semantics: ignoring a pair twice and un-ignoring it once leaves it colliding. Symmetric.
  // Returns false (and does nothing) for a stale handle or a == b.
  bool IgnoreCollision(ColliderHandle a, ColliderHandle b, bool ignore = true);
  bool IsIgnoring(ColliderHandle a, ColliderHandle b) const;

  // ---- Queries -------------------------------------------------------------------------------

  // Every collider the ray crosses within maxDistance, one hit per collider (its nearest), nearest
  // first. The span lives until the next RaycastAll.
  std::span<const QueryHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kInfiniteDistance,
                                       LayerMask layerMask = kAllLayers,
                                       const QueryOptions& options = {});
  // The nearest hit of the same ray.
  std::optional<QueryHit> Raycast(const Vec3& origin, const Vec3& direction,
                                  float maxDistance = kInfiniteDistance,
                                  LayerMask layerMask = kAllLayers,
                                  const QueryOptions& options = {});
  // The first collider between a and b (nearest to a), if any: a ray from a to b.
  std::optional<QueryHit> Linecast(const Vec3& a, const Vec3& b, LayerMask layerMask = kAllLayers,
                                   const QueryOptions& options = {});
  // First hit of a sphere of `radius` whose centre moves from origin along direction. distance
  // is how far the centre travels before touching; point is the touching point on the surface.
  std::optional<QueryHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                     float maxDistance = kInfiniteDistance,
                                     LayerMask layerMask = kAllLayers,
                                     const QueryOptions& options = {});
  // Same for an upright capsule (axis y, `height` tip to tip) centred at `center`.
  std::optional<QueryHit> CapsuleCast(const Vec3& center, float radius, float height,
                                      const Vec3& direction, float maxDistance = kInfiniteDistance,
                                      LayerMask layerMask = kAllLayers,
                                      const QueryOptions& options = {});

  // The smallest translation (m) found to push `collider`, at its current pose, out of every
  // solid collider it overlaps on the mask (triggers and ignored colliders never count). Zero
  // when it overlaps nothing; iterates a few times, so a collider wedged between opposing walls
  // may stay slightly inside. Does not move the collider.
  Vec3 ComputeDepenetration(ColliderHandle collider, LayerMask layerMask = kAllLayers);

  // ---- Triggers ------------------------------------------------------------------------------

  // Tracked colliders (the player capsule) are the ones trigger overlaps are tested against.
  // Layers do not filter triggers; IgnoreCollision between a trigger and a tracked collider does.
  // Returns false for a stale handle.
  bool SetTracked(ColliderHandle collider, bool tracked);

  // Tests every tracked collider against every trigger and records one Enter per pair that
  // started overlapping and one Exit per pair that stopped since the last call (including pairs
  // where either side was disabled or the pair became ignored). Overlap is sampled at the
  // current poses, so something that crosses a trigger entirely between two calls is missed.
  void UpdateTriggers();
  // The events of the last UpdateTriggers, Enters and Exits sorted by trigger then collider.
  std::span<const TriggerEvent> TriggerEvents() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
