#pragma once
// Internal to the physics module: one collider as Bullet sees it, and the checks and conversions
// that turn a ColliderDesc into it. Not for use outside platform/engine/physics.

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_types.h"

namespace engine::physics_detail {

inline btVector3 ToBullet(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 ToVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Throw std::invalid_argument naming what is wrong.
void ValidateLayer(int layer);
void ValidateScale(const Vec3& scale);
void ValidatePose(const Vec3& position, const Quat& rotation);
void ValidateShape(const ColliderShape& shape);
void ValidateDesc(const ColliderDesc& desc);

struct Collider {
  ColliderHandle handle{};
  ColliderDesc desc;  // the rotation kept normalised

  // Mesh storage first: the shape refers to it, so it must be destroyed after the shape.
  std::vector<btScalar> meshVertices;  // scaled, xyz per vertex
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionShape> shape;
  btCollisionObject object;  // its user pointer is this Collider

  bool inWorld = false;
  bool tracked = false;
  std::vector<ColliderHandle> ignored;  // symmetric set, small

  // RaycastAll keeps one hit per collider: the query stamp says the slot is this query's.
  uint32_t queryStamp = 0;
  uint32_t hitSlot = 0;

  bool Ignores(ColliderHandle other) const;
  // Box, sphere and capsule have an inside; meshes are surfaces.
  bool IsSolid() const;
};

// (Re)creates the Bullet shape from desc.shape and desc.scale and installs it on the object.
// The collider must be out of the world while this runs.
void BuildShape(Collider& collider);

// Where the shape sits: rotation, and position + rotation * (scale * center).
btTransform ShapeTransform(const ColliderDesc& desc);

}  // namespace engine::physics_detail
