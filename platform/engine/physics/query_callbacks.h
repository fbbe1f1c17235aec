#pragma once
// Internal to the physics module: the Bullet result callbacks that give queries the engine's
// rules (layer masks, triggers, ignore pairs, one hit per collider, start overlaps).

#include <span>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/engine/physics/bullet_collider.h"
#include "platform/engine/physics/physics_types.h"

namespace engine::physics_detail {

// Which colliders a query may see.
struct QueryFilter {
  LayerMask layerMask = kAllLayers;
  bool hitTriggers = false;
  bool onlyTriggers = false;
  const Collider* self = nullptr;  // skipped, together with every collider it ignores
  std::span<const btCollisionObject* const> excluded{};

  bool Accepts(const btCollisionObject* object) const;
  bool Accepts(const btBroadphaseProxy* proxy) const {
    return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
};

inline Collider* ColliderOf(const btCollisionObject* object) {
  return static_cast<Collider*>(object->getUserPointer());
}

// A ray from `from` to `to`, with its unit direction and length.
struct RaySegment {
  btVector3 from;
  btVector3 to;
  Vec3 direction;
  float length = 0;
};

// Walks the broadphase along the ray and hands every collider the filter accepts to `result`.
// Boxes and spheres are intersected exactly here (Bullet's iterative casters round box corners
// by the collision margin and cost several times more); other shapes go to Bullet. A ray that
// starts inside a box or sphere does not hit it, matching Bullet's rule for the other solids.
void CastRay(btCollisionWorld& world, const RaySegment& ray, btCollisionWorld::RayResultCallback& result);

// Every hit along the ray, keeping only the nearest per collider (meshes report entry, exit and
// edge-duplicate triangles). Unsorted.
class AllHitsCollector : public btCollisionWorld::RayResultCallback {
 public:
  AllHitsCollector(const QueryFilter& filter, const RaySegment& ray, std::vector<QueryHit>& hits,
                   uint32_t stamp);
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

 private:
  const QueryFilter& filter_;
  const RaySegment& ray_;
  std::vector<QueryHit>& hits_;
  uint32_t stamp_;
};

// The nearest hit along the ray.
class NearestRayHit : public btCollisionWorld::RayResultCallback {
 public:
  NearestRayHit(const QueryFilter& filter, const RaySegment& ray);
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

  bool found = false;
  QueryHit hit;

 private:
  const QueryFilter& filter_;
  const RaySegment& ray_;
};

// The nearest hit of a swept convex shape that the motion runs into: a surface whose normal
// does not oppose the motion (touching while moving away or along it) does not stop it.
class NearestSweepHit : public btCollisionWorld::ConvexResultCallback {
 public:
  NearestSweepHit(const QueryFilter& filter, const RaySegment& path);
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

  bool found = false;
  float fraction = 1;
  Vec3 normal{0, 0, 0};
  const Collider* collider = nullptr;

 private:
  const QueryFilter& filter_;
  const RaySegment& path_;
};

// Collects the solid colliders a probe object overlaps deeper than `depth`, once each.
class SolidOverlapCollector : public btCollisionWorld::ContactResultCallback {
 public:
  SolidOverlapCollector(const QueryFilter& filter, float depth,
                        std::vector<const btCollisionObject*>& overlapped);
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override;

 private:
  const QueryFilter& filter_;
  float depth_;
  std::vector<const btCollisionObject*>& overlapped_;
};

// The deepest contact of a probe object: how far, and which way, to push it out.
class DeepestContact : public btCollisionWorld::ContactResultCallback {
 public:
  DeepestContact(const QueryFilter& filter, const btCollisionObject& probe);
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override;

  float depth = 0;             // > 0 when overlapping
  btVector3 push{0, 0, 0};     // unit direction out of the obstacle

 private:
  const QueryFilter& filter_;
  const btCollisionObject& probe_;
};

// Triggers a tracked collider overlaps, appended as handles (may repeat).
class TriggerOverlapCollector : public btCollisionWorld::ContactResultCallback {
 public:
  TriggerOverlapCollector(const QueryFilter& filter, std::vector<ColliderHandle>& triggers);
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override;

 private:
  const QueryFilter& filter_;
  std::vector<ColliderHandle>& triggers_;
};

}  // namespace engine::physics_detail
