#include "platform/engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/engine/physics/bullet_collider.h"
#include "platform/engine/physics/query_callbacks.h"

namespace engine {

using physics_detail::Collider;
using physics_detail::QueryFilter;
using physics_detail::RaySegment;
using physics_detail::ToBullet;
using physics_detail::ToVec3;

namespace {

// Margin (m) added around the world's bounds when an unbounded query is cut to a finite length.
constexpr float kBoundsMargin = 1.0f;
// Depenetration ignores overlaps shallower than this (m): contact depths jitter around zero.
constexpr float kPenetrationSlop = 1e-4f;
constexpr int kDepenetrationIterations = 4;
// How far a moved collider's broadphase bounds reach ahead of its motion, in half extents of the
// collider's bounds on each axis.
constexpr float kMotionPrediction = 1.0f;

struct TriggerPair {
  ColliderHandle trigger;
  ColliderHandle other;
  auto operator<=>(const TriggerPair&) const = default;
  bool operator==(const TriggerPair&) const = default;
};

// Distance along the unit `direction` from `origin` at which the ray leaves the box, or a
// negative value when the ray never passes through it.
float RayExitDistance(const Vec3& origin, const Vec3& direction, const Vec3& lo, const Vec3& hi) {
  float enter = 0.0f;
  float exit = kInfiniteDistance;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(direction[axis]) < 1e-12f) {
      if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return -1.0f;
      continue;
    }
    float t0 = (lo[axis] - origin[axis]) / direction[axis];
    float t1 = (hi[axis] - origin[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return -1.0f;
  }
  return exit;
}

// Support point of an upright capsule (segment half length `halfSegment`) in `direction`,
// relative to its centre.
Vec3 CapsuleSupport(float radius, float halfSegment, const Vec3& direction) {
  const Vec3 end{0.0f, direction.y >= 0.0f ? halfSegment : -halfSegment, 0.0f};
  return end + Normalized(direction) * radius;
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};

  struct Slot {
    std::unique_ptr<Collider> collider;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;

  // Scratch state reused by every query so a steady frame does not allocate.
  btCollisionObject probe;  // never in the world; stands in for a query's shape
  std::vector<QueryHit> hits;
  std::vector<const btCollisionObject*> startOverlaps;
  uint32_t queryStamp = 0;

  std::vector<ColliderHandle> tracked;
  std::vector<TriggerPair> overlaps;      // sorted, as of the last UpdateTriggers
  std::vector<TriggerPair> nextOverlaps;  // sorted, being built
  std::vector<ColliderHandle> touchedTriggers;
  std::vector<TriggerEvent> events;

  // With a broadphase mask of 0 no pair is ever kept, so finding the pairs of a moved or added
  // collider is wasted work (a tree walk per moving NPC capsule). Deferred, Bullet would find them
  // only in a collision pass, which this world never runs: queries and trigger tests walk the
  // trees themselves.
  //
  // A moving collider's broadphase bounds are grown ahead of its motion (Bullet's velocity
  // prediction), so a walking NPC capsule stays inside them for several frames and its move is a
  // bounds check rather than a tree re-insertion every frame. Queries test the exact shape of
  // every candidate the bounds let through, so the hits are the same.
  Impl() {
    broadphase.m_deferedcollide = true;
    broadphase.setVelocityPrediction(kMotionPrediction);
  }
  ~Impl() {
    // The Bullet world must let go of every object before the objects die.
    for (Slot& slot : slots) {
      if (slot.collider && slot.collider->inWorld) world.removeCollisionObject(&slot.collider->object);
    }
  }

  Collider* Find(ColliderHandle handle) const {
    if (handle.generation == 0 || handle.index >= slots.size()) return nullptr;
    const Slot& slot = slots[handle.index];
    return slot.generation == handle.generation ? slot.collider.get() : nullptr;
  }

  // Bullet sees a collider only while it is enabled. Queries filter by our own layer, trigger
  // and ignore rules, so the broadphase mask is 0: the world never builds contact pairs.
  void SyncMembership(Collider& collider) {
    const bool wanted = collider.desc.enabled;
    if (wanted == collider.inWorld) return;
    if (wanted) {
      world.addCollisionObject(&collider.object, int(LayerBit(collider.desc.layer)), 0);
    } else {
      world.removeCollisionObject(&collider.object);
    }
    collider.inWorld = wanted;
  }

  void Reinsert(Collider& collider) {
    if (collider.inWorld) {
      world.removeCollisionObject(&collider.object);
      collider.inWorld = false;
    }
    SyncMembership(collider);
  }

  QueryFilter MakeFilter(LayerMask layerMask, const QueryOptions& options) const {
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.hitTriggers = options.hitTriggers;
    filter.self = Find(options.ignoreFor);
    return filter;
  }

  uint32_t NextQueryStamp() {
    if (++queryStamp == 0) {
      for (Slot& slot : slots) {
        if (slot.collider) slot.collider->queryStamp = 0;
      }
      queryStamp = 1;
    }
    return queryStamp;
  }

  // Turns a query's origin, direction and reach into a finite segment; false when there is
  // nothing to test. An unbounded reach is cut where the ray leaves the world's bounds (grown by
  // `inflate`, the swept shape's reach), which keeps hit fractions precise.
  bool MakeSegment(const Vec3& origin, const Vec3& direction, float maxDistance, float inflate,
                   RaySegment& segment) const {
    if (!(maxDistance > 0.0f) || world.getNumCollisionObjects() == 0) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    const float directionLength = glm::length(direction);
    if (!std::isfinite(directionLength) || directionLength < 1e-12f) return false;
    segment.direction = direction / directionLength;

    btVector3 lo;
    btVector3 hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 grow{inflate + kBoundsMargin};
    const float exit = RayExitDistance(origin, segment.direction, ToVec3(lo) - grow, ToVec3(hi) + grow);
    if (exit <= 0.0f) return false;
    segment.length = std::min(maxDistance, exit);
    segment.from = ToBullet(origin);
    segment.to = ToBullet(origin + segment.direction * segment.length);
    return true;
  }

  // First hit of `shape` swept along the segment, skipping solid colliders it starts inside.
  std::optional<QueryHit> Sweep(btConvexShape& shape, const RaySegment& path, QueryFilter filter) {
    startOverlaps.clear();
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), path.from));
    physics_detail::SolidOverlapCollector overlapCollector(filter, kStartOverlapTolerance, startOverlaps);
    world.contactTest(&probe, overlapCollector);
    filter.excluded = startOverlaps;

    physics_detail::NearestSweepHit sweep(filter, path);
    const btTransform from(btQuaternion::getIdentity(), path.from);
    const btTransform to(btQuaternion::getIdentity(), path.to);
    world.convexSweepTest(&shape, from, to, sweep, 0.0f);
    probe.setCollisionShape(nullptr);
    if (!sweep.found) return std::nullopt;

    QueryHit hit;
    hit.distance = sweep.fraction * path.length;
    hit.normal = sweep.normal;
    hit.collider = sweep.collider->handle;
    hit.owner = sweep.collider->desc.owner;
    hit.userId = sweep.collider->desc.userId;
    return hit;
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---- Colliders -------------------------------------------------------------------------------

ColliderHandle PhysicsWorld::AddCollider(const ColliderDesc& desc) {
  physics_detail::ValidateDesc(desc);
  Impl& impl = *impl_;

  uint32_t index;
  if (!impl.freeSlots.empty()) {
    index = impl.freeSlots.back();
    impl.freeSlots.pop_back();
  } else {
    index = uint32_t(impl.slots.size());
    impl.slots.emplace_back();
  }
  Impl::Slot& slot = impl.slots[index];
  slot.collider = std::make_unique<Collider>();
  Collider& collider = *slot.collider;
  collider.handle = ColliderHandle{index, slot.generation};
  collider.desc = desc;
  collider.desc.rotation = glm::normalize(desc.rotation);
  physics_detail::BuildShape(collider);
  collider.object.setWorldTransform(physics_detail::ShapeTransform(collider.desc));
  collider.object.setUserPointer(&collider);
  impl.SyncMembership(collider);
  return collider.handle;
}

bool PhysicsWorld::RemoveCollider(ColliderHandle handle) {
  Impl& impl = *impl_;
  Collider* collider = impl.Find(handle);
  if (collider == nullptr) return false;

  for (ColliderHandle other : collider->ignored) {
    Collider* partner = impl.Find(other);
    if (partner != nullptr) std::erase(partner->ignored, handle);
  }
  std::erase(impl.tracked, handle);
  std::erase_if(impl.overlaps, [handle](const TriggerPair& pair) {
    return pair.trigger == handle || pair.other == handle;
  });
  if (collider->inWorld) impl.world.removeCollisionObject(&collider->object);

  Impl::Slot& slot = impl.slots[handle.index];
  slot.collider.reset();
  if (++slot.generation == 0) slot.generation = 1;
  impl.freeSlots.push_back(handle.index);
  return true;
}

bool PhysicsWorld::IsValid(ColliderHandle handle) const { return impl_->Find(handle) != nullptr; }

const ColliderDesc* PhysicsWorld::Describe(ColliderHandle handle) const {
  const Collider* collider = impl_->Find(handle);
  return collider != nullptr ? &collider->desc : nullptr;
}

bool PhysicsWorld::SetPose(ColliderHandle handle, const Vec3& position, const Quat& rotation) {
  Collider* collider = impl_->Find(handle);
  if (collider == nullptr) return false;
  physics_detail::ValidatePose(position, rotation);
  collider->desc.position = position;
  collider->desc.rotation = glm::normalize(rotation);
  collider->object.setWorldTransform(physics_detail::ShapeTransform(collider->desc));
  // Queries walk the broadphase bounds, so they must follow the move at once.
  if (collider->inWorld) impl_->world.updateSingleAabb(&collider->object);
  return true;
}

bool PhysicsWorld::SetScale(ColliderHandle handle, const Vec3& scale) {
  Collider* collider = impl_->Find(handle);
  if (collider == nullptr) return false;
  physics_detail::ValidateScale(scale);
  if (collider->desc.scale == scale) return true;
  const bool wasInWorld = collider->inWorld;
  if (wasInWorld) {
    impl_->world.removeCollisionObject(&collider->object);
    collider->inWorld = false;
  }
  collider->desc.scale = scale;
  physics_detail::BuildShape(*collider);
  collider->object.setWorldTransform(physics_detail::ShapeTransform(collider->desc));
  impl_->SyncMembership(*collider);
  return true;
}

bool PhysicsWorld::SetLayer(ColliderHandle handle, int layer) {
  Collider* collider = impl_->Find(handle);
  if (collider == nullptr) return false;
  physics_detail::ValidateLayer(layer);
  if (collider->desc.layer == layer) return true;
  collider->desc.layer = layer;
  // The broadphase keeps the group it was given at insertion.
  impl_->Reinsert(*collider);
  return true;
}

bool PhysicsWorld::SetEnabled(ColliderHandle handle, bool enabled) {
  Collider* collider = impl_->Find(handle);
  if (collider == nullptr) return false;
  collider->desc.enabled = enabled;
  impl_->SyncMembership(*collider);
  return true;
}

bool PhysicsWorld::IgnoreCollision(ColliderHandle a, ColliderHandle b, bool ignore) {
  Collider* first = impl_->Find(a);
  Collider* second = impl_->Find(b);
  if (first == nullptr || second == nullptr || first == second) return false;
  if (ignore) {
    if (!first->Ignores(b)) first->ignored.push_back(b);
    if (!second->Ignores(a)) second->ignored.push_back(a);
  } else {
    std::erase(first->ignored, b);
    std::erase(second->ignored, a);
  }
  return true;
}

bool PhysicsWorld::IsIgnoring(ColliderHandle a, ColliderHandle b) const {
  const Collider* first = impl_->Find(a);
  return first != nullptr && impl_->Find(b) != nullptr && first->Ignores(b);
}

// ---- Queries -------------------------------------------------------------------------------

std::span<const QueryHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                   float maxDistance, LayerMask layerMask,
                                                   const QueryOptions& options) {
  Impl& impl = *impl_;
  impl.hits.clear();
  RaySegment ray;
  if (!impl.MakeSegment(origin, direction, maxDistance, 0.0f, ray)) return {};

  const QueryFilter filter = impl.MakeFilter(layerMask, options);
  physics_detail::AllHitsCollector collector(filter, ray, impl.hits, impl.NextQueryStamp());
  physics_detail::CastRay(impl.world, ray, collector);

  // Bullet reports in traversal order; callers walk hits nearest first (occlusion).
  std::sort(impl.hits.begin(), impl.hits.end(), [](const QueryHit& x, const QueryHit& y) {
    return std::tie(x.distance, x.collider) < std::tie(y.distance, y.collider);
  });
  return impl.hits;
}

std::optional<QueryHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                              float maxDistance, LayerMask layerMask,
                                              const QueryOptions& options) {
  Impl& impl = *impl_;
  RaySegment ray;
  if (!impl.MakeSegment(origin, direction, maxDistance, 0.0f, ray)) return std::nullopt;

  const QueryFilter filter = impl.MakeFilter(layerMask, options);
  physics_detail::NearestRayHit nearest(filter, ray);
  physics_detail::CastRay(impl.world, ray, nearest);
  if (!nearest.found) return std::nullopt;
  return nearest.hit;
}

std::optional<QueryHit> PhysicsWorld::Linecast(const Vec3& a, const Vec3& b, LayerMask layerMask,
                                               const QueryOptions& options) {
  return Raycast(a, b - a, glm::length(b - a), layerMask, options);
}

std::optional<QueryHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius,
                                                 const Vec3& direction, float maxDistance,
                                                 LayerMask layerMask, const QueryOptions& options) {
  if (!(radius > 0.0f) || !std::isfinite(radius)) return std::nullopt;
  Impl& impl = *impl_;
  RaySegment path;
  if (!impl.MakeSegment(origin, direction, maxDistance, radius, path)) return std::nullopt;

  btSphereShape sphere(radius);
  std::optional<QueryHit> hit = impl.Sweep(sphere, path, impl.MakeFilter(layerMask, options));
  if (hit) {
    // Bullet's reported contact point is unreliable against rotated boxes; the sphere's own
    // surface point towards the obstacle is exact.
    hit->point = origin + path.direction * hit->distance - hit->normal * radius;
  }
  return hit;
}

std::optional<QueryHit> PhysicsWorld::CapsuleCast(const Vec3& center, float radius, float height,
                                                  const Vec3& direction, float maxDistance,
                                                  LayerMask layerMask, const QueryOptions& options) {
  if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(height)) return std::nullopt;
  const float halfSegment = std::max(0.0f, height * 0.5f - radius);
  Impl& impl = *impl_;
  RaySegment path;
  if (!impl.MakeSegment(center, direction, maxDistance, radius + halfSegment, path)) return std::nullopt;

  btCapsuleShape capsule(radius, 2.0f * halfSegment);
  std::optional<QueryHit> hit = impl.Sweep(capsule, path, impl.MakeFilter(layerMask, options));
  if (hit) {
    hit->point = center + path.direction * hit->distance + CapsuleSupport(radius, halfSegment, -hit->normal);
  }
  return hit;
}

Vec3 PhysicsWorld::ComputeDepenetration(ColliderHandle handle, LayerMask layerMask) {
  Impl& impl = *impl_;
  Collider* collider = impl.Find(handle);
  if (collider == nullptr || !collider->inWorld) return Vec3{0.0f};

  QueryFilter filter;
  filter.layerMask = layerMask;
  filter.self = collider;

  btTransform pose = collider->object.getWorldTransform();
  impl.probe.setCollisionShape(collider->shape.get());
  btVector3 total(0, 0, 0);
  for (int iteration = 0; iteration < kDepenetrationIterations; ++iteration) {
    impl.probe.setWorldTransform(btTransform(pose.getBasis(), pose.getOrigin() + total));
    physics_detail::DeepestContact deepest(filter, impl.probe);
    impl.world.contactTest(&impl.probe, deepest);
    if (deepest.depth <= kPenetrationSlop) break;
    total += deepest.push * deepest.depth;
  }
  impl.probe.setCollisionShape(nullptr);
  return ToVec3(total);
}

// ---- Triggers --------------------------------------------------------------------------------

bool PhysicsWorld::SetTracked(ColliderHandle handle, bool tracked) {
  Impl& impl = *impl_;
  Collider* collider = impl.Find(handle);
  if (collider == nullptr) return false;
  if (tracked != collider->tracked) {
    collider->tracked = tracked;
    if (tracked) {
      impl.tracked.push_back(handle);
    } else {
      std::erase(impl.tracked, handle);
    }
  }
  return true;
}

void PhysicsWorld::UpdateTriggers() {
  Impl& impl = *impl_;
  impl.nextOverlaps.clear();
  for (ColliderHandle handle : impl.tracked) {
    Collider* collider = impl.Find(handle);
    if (collider == nullptr || !collider->inWorld) continue;
    QueryFilter filter;
    filter.onlyTriggers = true;
    filter.self = collider;
    impl.touchedTriggers.clear();
    physics_detail::TriggerOverlapCollector collector(filter, impl.touchedTriggers);
    impl.world.contactTest(&collider->object, collector);
    for (ColliderHandle trigger : impl.touchedTriggers) impl.nextOverlaps.push_back({trigger, handle});
  }
  std::sort(impl.nextOverlaps.begin(), impl.nextOverlaps.end());
  impl.nextOverlaps.erase(std::unique(impl.nextOverlaps.begin(), impl.nextOverlaps.end()),
                          impl.nextOverlaps.end());

  // Walk the old and new sorted sets together: new only = Enter, old only = Exit.
  impl.events.clear();
  // Removed colliders already left both sets, so both sides of every pair are alive.
  auto emit = [&impl](TriggerEventKind kind, const TriggerPair& pair) {
    impl.events.push_back({kind, pair.trigger, pair.other, impl.Find(pair.trigger)->desc.owner,
                           impl.Find(pair.other)->desc.owner});
  };
  auto before = impl.overlaps.begin();
  auto now = impl.nextOverlaps.begin();
  while (before != impl.overlaps.end() || now != impl.nextOverlaps.end()) {
    if (now == impl.nextOverlaps.end() || (before != impl.overlaps.end() && *before < *now)) {
      emit(TriggerEventKind::Exit, *before++);
    } else if (before == impl.overlaps.end() || *now < *before) {
      emit(TriggerEventKind::Enter, *now++);
    } else {
      ++before;
      ++now;
    }
  }
  impl.overlaps.swap(impl.nextOverlaps);
}

std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return impl_->events; }

}  // namespace engine
