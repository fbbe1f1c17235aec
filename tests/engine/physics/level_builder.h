#pragma once
// Small helpers that put real geometry into a PhysicsWorld for the physics tests.

#include <cstdint>

#include "platform/engine/math/math.h"
#include "platform/engine/physics/physics_world.h"

namespace engine::physics_test {

inline ColliderHandle AddBox(PhysicsWorld& world, const Vec3& center, const Vec3& halfExtents,
                             int layer = 0, const Quat& rotation = kIdentity) {
  ColliderDesc desc;
  desc.shape = BoxShape{halfExtents};
  desc.position = center;
  desc.rotation = rotation;
  desc.layer = layer;
  return world.AddCollider(desc);
}

inline ColliderHandle AddSphere(PhysicsWorld& world, const Vec3& center, float radius, int layer = 0) {
  ColliderDesc desc;
  desc.shape = SphereShape{radius};
  desc.position = center;
  desc.layer = layer;
  return world.AddCollider(desc);
}

// A trigger box: solid to nothing, seen by UpdateTriggers.
inline ColliderHandle AddTriggerBox(PhysicsWorld& world, const Vec3& center, const Vec3& halfExtents,
                                    void* owner = nullptr) {
  ColliderDesc desc;
  desc.shape = BoxShape{halfExtents};
  desc.position = center;
  desc.isTrigger = true;
  desc.owner = owner;
  return world.AddCollider(desc);
}

// Floor whose top face is at y = top, 40 m square.
inline ColliderHandle AddFloor(PhysicsWorld& world, float top = 0.0f) {
  return AddBox(world, {0, top - 0.5f, 0}, {20, 0.5f, 20});
}

// A closed cube as 12 triangles, each face split along its diagonal (winding does not matter:
// mesh faces block from both sides).
inline MeshShape CubeMesh(const Vec3& center, float half) {
  MeshShape mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.vertices.push_back(center + Vec3{(i & 1) ? half : -half, (i & 2) ? half : -half,
                                          (i & 4) ? half : -half});
  }
  // Quads as corner indices, each split along its 0-2 diagonal.
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& quad : quads) {
    mesh.indices.insert(mesh.indices.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
  }
  return mesh;
}

inline ColliderHandle AddMesh(PhysicsWorld& world, MeshShape mesh, int layer = 0) {
  ColliderDesc desc;
  desc.shape = std::move(mesh);
  desc.layer = layer;
  return world.AddCollider(desc);
}

}  // namespace engine::physics_test
