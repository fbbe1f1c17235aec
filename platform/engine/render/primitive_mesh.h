#pragma once
// Triangle meshes of the primitive shapes, built on the CPU so they can be checked without GL.
// Unit sizes: the box and sphere fill [-0.5, 0.5]^3, the cylinder and capsule stand 1 tall with
// radius 0.5 around y, the plane is 1 x 1 in x and z at y = 0 facing up.

#include <cstdint>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/render/render_components.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct PrimitiveMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
};

// `capsuleAspect` is height over diameter, so a stretched capsule keeps round ends (the object's
// scale would squash them otherwise); the other shapes ignore it.
PrimitiveMesh BuildPrimitiveMesh(PrimitiveShape shape, float capsuleAspect = 2.0f);

}  // namespace engine
