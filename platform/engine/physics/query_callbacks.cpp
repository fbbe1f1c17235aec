/*
 * Turns Bullet's raw ray, sweep and contact reports into engine results. CastRay walks the
 * broadphase; for each candidate RayVisitor asks the callback's needsCollision, which leads to
 * QueryFilter, then intersects boxes, spheres and capsules itself and leaves other shapes to
 * Bullet. Accepted hits arrive in addSingleResult, and the m_closestHitFraction left there decides
 * how much of the ray or sweep stays open. The callbacks keep references to the filter, path and
 * output vector they are given, so those must outlive the query.
 */
#include "platform/engine/physics/query_callbacks.h"

#include <algorithm>
#include <optional>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine::physics_detail {
namespace {

// A unit normal in world space that faces back along `direction`.
Vec3 WorldNormalFacing(const btVector3& normal, bool normalInWorldSpace,
                       const btCollisionObject& object, const Vec3& direction) {
  const btVector3 world = normalInWorldSpace ? normal : object.getWorldTransform().getBasis() * normal;
  Vec3 unit = Normalized(ToVec3(world));
  // A surface reached from behind can report a normal along the ray: for direction (1, 0, 0), a
  // normal of (1, 0, 0) becomes (-1, 0, 0).
  if (glm::dot(unit, direction) > 0.0f) unit = -unit;
  return unit;
}

// The fraction is relative to the whole segment, so 0.25 of an 8 m ray gives distance 2. The point
// is rebuilt from direction and length, which must therefore agree with from and to.
QueryHit MakeRayHit(const Collider& collider, const RaySegment& ray, float fraction,
                    const Vec3& normal) {
  QueryHit hit;
  hit.distance = fraction * ray.length;
  hit.point = ToVec3(ray.from) + ray.direction * hit.distance;
  hit.normal = normal;
  hit.collider = collider.handle;
  hit.owner = collider.desc.owner;
  hit.userId = collider.desc.userId;
  return hit;
}

// A contact may list the probe on either side, so the sides are told apart by object address. The
// probe must be one of the two.
const btCollisionObject* OtherThan(const btCollisionObject* probe, const btCollisionObjectWrapper* a,
                                   const btCollisionObjectWrapper* b) {
  return a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
}

// Fraction along from -> to (delta = to - from) where the segment enters the box, or nothing when
// it misses or starts inside. Local frame of the box; `normal` gets the entered face's normal.
std::optional<btScalar> EnterBox(const btVector3& from, const btVector3& delta,
                                 const btVector3& halfExtents, btVector3& normal) {
  // Slab test: enter is the latest entry over the axes, exit the earliest exit, and the segment is
  // in the box only between them. With half extents 1, from (-3, 0, 0) and delta (4, 0, 0), x
  // gives near 0.5 and far 1, so the result is 0.5 with normal -x.
  btScalar enter = -BT_LARGE_FLOAT;
  btScalar exit = BT_LARGE_FLOAT;
  int enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    // Without motion on this axis there is nothing to divide by: a start outside the slab can
    // never enter it, and one within it leaves the other axes to decide.
    if (btFabs(delta[axis]) < btScalar(1e-12)) {
      if (btFabs(from[axis]) > halfExtents[axis]) return std::nullopt;
      continue;
    }
    const btScalar inverse = btScalar(1) / delta[axis];
    btScalar near = (-halfExtents[axis] - from[axis]) * inverse;
    btScalar far = (halfExtents[axis] - from[axis]) * inverse;
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      enterAxis = axis;
    }
    exit = std::min(exit, far);
    if (enter > exit) return std::nullopt;
  }
  // A negative entry means the start is inside the box or already past it, an entry above 1 lies
  // beyond the segment's end, and no axis at all means no motion.
  if (enterAxis < 0 || enter < 0 || enter > 1) return std::nullopt;
  normal.setZero();
  normal[enterAxis] = delta[enterAxis] > 0 ? btScalar(-1) : btScalar(1);
  return enter;
}

// Works in the sphere's local frame, centre at the origin. Radius 1, from (-3, 0, 0) and delta (4,
// 0, 0) give a = 16, b = -12, c = 8, discriminant 16 and t = (12 - 4) / 16 = 0.5, the point (-1,
// 0, 0).
std::optional<btScalar> EnterSphere(const btVector3& from, const btVector3& delta, btScalar radius,
                                    btVector3& normal) {
  // |from + t delta|^2 = r^2, the smaller root.
  const btScalar a = delta.length2();
  const btScalar b = from.dot(delta);
  const btScalar c = from.length2() - radius * radius;
  if (c <= 0 || a <= 0) return std::nullopt;  // inside, or no motion
  const btScalar discriminant = b * b - a * c;
  if (discriminant < 0) return std::nullopt;
  const btScalar t = (-b - btSqrt(discriminant)) / a;
  // With the start outside, both roots share a sign, so a sphere behind the start shows up as a
  // negative t.
  if (t < 0 || t > 1) return std::nullopt;
  normal = (from + delta * t).normalized();
  return t;
}

// The same for a capsule round the segment from -halfHeight to +halfHeight on `upAxis`: the
// earliest entry into its side (an infinite cylinder, where the point is within the segment's
// span) or into either end's sphere. Nothing when it misses or starts inside.
std::optional<btScalar> EnterCapsule(const btVector3& from, const btVector3& delta, btScalar radius,
                                     btScalar halfHeight, int upAxis, btVector3& normal) {
  btVector3 axis(0, 0, 0);
  axis[upAxis] = 1;
  // The nearest point of the core segment covers side and ends in one test. It has to come first:
  // a start inside one end could otherwise be reported as entering the other end's sphere.
  const btScalar along = btClamped(from.dot(axis), -halfHeight, halfHeight);
  if ((from - axis * along).length2() <= radius * radius) return std::nullopt;  // inside

  std::optional<btScalar> best;
  // The side: only the motion across the axis counts.
  const btVector3 across = from - axis * from.dot(axis);
  const btVector3 acrossDelta = delta - axis * delta.dot(axis);
  const btScalar a = acrossDelta.length2();
  // Motion straight along the axis leaves a at 0, which would divide by zero below; only the ends
  // can be entered then.
  if (a > 0) {
    const btScalar b = across.dot(acrossDelta);
    const btScalar c = across.length2() - radius * radius;
    const btScalar discriminant = b * b - a * c;
    // When c is not positive the start is already within the infinite cylinder, beyond one end, so
    // only an end sphere can be entered.
    if (c > 0 && discriminant >= 0) {
      // Radius 0.5, from (-2, 0, 0), delta (4, 0, 0) and axis y give a = 16, b = -8, c = 3.75,
      // discriminant 4 and t = 6 / 16 = 0.375, which is x = -0.5.
      const btScalar t = (-b - btSqrt(discriminant)) / a;
      const btScalar height = (from + delta * t).dot(axis);
      if (t >= 0 && t <= 1 && btFabs(height) <= halfHeight) {
        best = t;
        normal = (across + acrossDelta * t).normalized();
      }
    }
  }
  // The ends.
  for (const btScalar end : {halfHeight, -halfHeight}) {
    btVector3 endNormal;
    const std::optional<btScalar> t = EnterSphere(from - axis * end, delta, radius, endNormal);
    if (t && (!best || *t < *best)) {
      best = t;
      normal = endNormal;
    }
  }
  return best;
}

// Lives only for one CastRay call, as it refers to the caller's ray and result. The base class
// fields set in the constructor are what the broadphase uses to test bounds against the ray.
class RayVisitor : public btBroadphaseRayCallback {
 public:
  RayVisitor(const RaySegment& ray, btCollisionWorld::RayResultCallback& result)
      : ray_(ray), result_(result) {
    const btVector3 direction = ToBullet(ray.direction);
    for (int axis = 0; axis < 3; ++axis) {
      // A large finite number stands in for 1 / 0, since infinity times a zero offset would put
      // NaN into the bounds test.
      m_rayDirectionInverse[axis] = direction[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[axis];
      m_signs[axis] = m_rayDirectionInverse[axis] < 0;
    }
    // The direction has unit length, so the limit along it is in metres, not a fraction.
    m_lambda_max = ray.length;
    from_.setIdentity();
    from_.setOrigin(ray.from);
    to_.setIdentity();
    to_.setOrigin(ray.to);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be nearer than a hit at fraction 0, so the remaining candidates are not tested.
    if (result_.m_closestHitFraction == 0) return false;
    btCollisionObject* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(object->getBroadphaseHandle())) return true;

    const btCollisionShape* shape = object->getCollisionShape();
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) {
      btCollisionWorld::rayTestSingle(from_, to_, object, shape, object->getWorldTransform(), result_);
      return true;
    }
    const btTransform& pose = object->getWorldTransform();
    // The start takes the full inverse pose, the motion only its rotation. The pose keeps lengths,
    // so a fraction found locally holds in world space unchanged.
    const btVector3 localFrom = pose.invXform(ray_.from);
    const btVector3 localDelta = pose.getBasis().transpose() * (ray_.to - ray_.from);
    btVector3 localNormal;
    std::optional<btScalar> fraction;
    if (type == BOX_SHAPE_PROXYTYPE) {
      fraction = EnterBox(localFrom, localDelta, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                          localNormal);
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
      fraction = EnterSphere(localFrom, localDelta, static_cast<const btSphereShape*>(shape)->getRadius(), localNormal);
    } else {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      fraction = EnterCapsule(localFrom, localDelta, capsule->getRadius(), capsule->getHalfHeight(),
                              capsule->getUpAxis(), localNormal);
    }
    // NearestRayHit lowers this limit with each nearer hit, so farther shapes drop out here;
    // AllHitsCollector leaves it alone, so they still get through.
    if (fraction && *fraction < result_.m_closestHitFraction) {
      btCollisionWorld::LocalRayResult hit(object, nullptr, pose.getBasis() * localNormal, *fraction);
      result_.addSingleResult(hit, true);
    }
    return true;
  }

 private:
  const RaySegment& ray_;
  btCollisionWorld::RayResultCallback& result_;
  btTransform from_;
  btTransform to_;
};

}  // namespace

void CastRay(btCollisionWorld& world, const RaySegment& ray, btCollisionWorld::RayResultCallback& result) {
  RayVisitor visitor(ray, result);
  world.getBroadphase()->rayTest(ray.from, ray.to, visitor);
}

bool QueryFilter::Accepts(const btCollisionObject* object) const {
  const Collider* collider = ColliderOf(object);
  if (collider == nullptr) return false;  // a probe of our own
  if ((layerMask & LayerBit(collider->desc.layer)) == 0) return false;
  // A trigger passes if either trigger flag is set, a solid collider only if onlyTriggers is off;
  // onlyTriggers thus works without hitTriggers.
  if (collider->desc.isTrigger ? !(hitTriggers || onlyTriggers) : onlyTriggers) return false;
  if (self != nullptr && (collider == self || self->Ignores(collider->handle))) return false;
  return std::find(excluded.begin(), excluded.end(), object) == excluded.end();
}

AllHitsCollector::AllHitsCollector(const QueryFilter& filter, const RaySegment& ray,
                                   std::vector<QueryHit>& hits, uint32_t stamp)
    : filter_(filter), ray_(ray), hits_(hits), stamp_(stamp) {
  // GJK ray casting is exact on convex faces; the default sub-simplex caster is off by ~1%.
  m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

btScalar AllHitsCollector::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                           bool normalInWorldSpace) {
  Collider& collider = *ColliderOf(result.m_collisionObject);
  m_collisionObject = result.m_collisionObject;
  const Vec3 normal = WorldNormalFacing(result.m_hitNormalLocal, normalInWorldSpace,
                                        *result.m_collisionObject, ray_.direction);
  const QueryHit hit = MakeRayHit(collider, ray_, result.m_hitFraction, normal);
  // hitSlot means something only while queryStamp equals this query's stamp, which saves clearing
  // every collider between queries. Each query therefore needs a stamp the colliders do not
  // already carry. A mesh hit at 5 and then at 3 keeps one slot, overwritten with 3.
  if (collider.queryStamp != stamp_) {
    collider.queryStamp = stamp_;
    collider.hitSlot = uint32_t(hits_.size());
    hits_.push_back(hit);
  } else if (hit.distance < hits_[collider.hitSlot].distance) {
    hits_[collider.hitSlot] = hit;
  }
  // Keep the whole ray length open: farther colliders still count.
  return m_closestHitFraction;
}

NearestRayHit::NearestRayHit(const QueryFilter& filter, const RaySegment& ray)
    : filter_(filter), ray_(ray) {
  m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

btScalar NearestRayHit::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                        bool normalInWorldSpace) {
  // The found check lets the first hit in even when its fraction equals the starting limit; after
  // that only strictly nearer hits replace it, so ties keep the earlier one.
  if (found && result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
  m_closestHitFraction = result.m_hitFraction;
  m_collisionObject = result.m_collisionObject;
  found = true;
  const Vec3 normal = WorldNormalFacing(result.m_hitNormalLocal, normalInWorldSpace,
                                        *result.m_collisionObject, ray_.direction);
  hit = MakeRayHit(*ColliderOf(result.m_collisionObject), ray_, result.m_hitFraction, normal);
  return m_closestHitFraction;
}

NearestSweepHit::NearestSweepHit(const QueryFilter& filter, const RaySegment& path)
    : filter_(filter), path_(path) {}

// Does not compare fractions itself: it relies on Bullet reporting only hits no farther than
// m_closestHitFraction.
btScalar NearestSweepHit::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                          bool normalInWorldSpace) {
  const btCollisionObject& object = *result.m_hitCollisionObject;
  const btVector3 raw = normalInWorldSpace ? result.m_hitNormalLocal
                                           : object.getWorldTransform().getBasis() * result.m_hitNormalLocal;
  const Vec3 unit = Normalized(ToVec3(raw));
  // Not opposing the motion: touching while sliding along or leaving the surface.
  constexpr float kGlancing = 1e-4f;
  // Returning the limit unchanged keeps the sweep open for surfaces farther on. On a floor with
  // normal (0, 1, 0), moving along x gives 0 and is passed over, while moving straight down gives
  // -1 and is kept.
  if (glm::dot(unit, path_.direction) > -kGlancing) return m_closestHitFraction;

  found = true;
  fraction = result.m_hitFraction;
  normal = unit;
  collider = ColliderOf(&object);
  m_closestHitFraction = result.m_hitFraction;
  return m_closestHitFraction;
}

SolidOverlapCollector::SolidOverlapCollector(const QueryFilter& filter, float depth,
                                             std::vector<const btCollisionObject*>& overlapped)
    : filter_(filter), depth_(depth), overlapped_(overlapped) {}

bool SolidOverlapCollector::needsCollision(btBroadphaseProxy* proxy) const {
  if (!filter_.Accepts(proxy)) return false;
  // ColliderOf needs no null check here, because Accepts has already refused objects without a
  // Collider.
  return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))->IsSolid();
}

btScalar SolidOverlapCollector::addSingleResult(btManifoldPoint& point,
                                                const btCollisionObjectWrapper* a, int, int,
                                                const btCollisionObjectWrapper* b, int, int) {
  // Bullet's distance is negative when shapes overlap: with depth_ 0.001, a distance of -0.003 is
  // collected and -0.0005 is not.
  if (point.getDistance() >= -depth_) return 0;
  // The probe has no Collider behind it, the other side does.
  const btCollisionObject* other =
      ColliderOf(a->getCollisionObject()) != nullptr ? a->getCollisionObject() : b->getCollisionObject();
  // One pair can report several contact points, hence the search before adding.
  if (std::find(overlapped_.begin(), overlapped_.end(), other) == overlapped_.end()) {
    overlapped_.push_back(other);
  }
  return 0;
}

DeepestContact::DeepestContact(const QueryFilter& filter, const btCollisionObject& probe)
    : filter_(filter), probe_(probe) {}

btScalar DeepestContact::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a,
                                         int, int, const btCollisionObjectWrapper*, int, int) {
  const float penetration = -point.getDistance();
  // depth starts at 0, so separated or merely touching contacts never count, and of equal depths
  // the first stays.
  if (penetration <= depth) return 0;
  // The normal points from b towards a; the probe is pushed away from the other object.
  const btVector3 normal = point.m_normalWorldOnB;
  // Checked before depth is stored, so a contact without a usable direction cannot displace one
  // that has it.
  if (normal.length2() < 1e-12f) return 0;
  depth = penetration;
  push = (a->getCollisionObject() == &probe_ ? normal : -normal).normalized();
  return 0;
}

TriggerOverlapCollector::TriggerOverlapCollector(const QueryFilter& filter,
                                                 std::vector<ColliderHandle>& triggers)
    : filter_(filter), triggers_(triggers) {}

// Needs filter_.self to be the tracked collider under test, as its object is how the trigger's
// side is found. Touching without overlap is not recorded.
btScalar TriggerOverlapCollector::addSingleResult(btManifoldPoint& point,
                                                  const btCollisionObjectWrapper* a, int, int,
                                                  const btCollisionObjectWrapper* b, int, int) {
  if (point.getDistance() >= 0) return 0;
  const btCollisionObject* trigger = OtherThan(&filter_.self->object, a, b);
  triggers_.push_back(ColliderOf(trigger)->handle);
  return 0;
}

}  // namespace engine::physics_detail
