// The primitive meshes: inside their unit bounds, closed index lists, unit normals facing out.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/render/primitive_mesh.h"

namespace {

using engine::PrimitiveShape;

TEST(PrimitiveMesh, EveryShapeFitsItsUnitBoundsWithOutwardUnitNormals) {
  for (PrimitiveShape shape : {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                               PrimitiveShape::Cylinder, PrimitiveShape::Plane}) {
    SCOPED_TRACE(static_cast<int>(shape));
    const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(shape);
    ASSERT_GE(mesh.indices.size(), 6u);
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
    engine::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const engine::MeshVertex& v : mesh.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1, 1e-3);
      // Outward: a normal never points back through the centre (the plane's all point up).
      if (shape != PrimitiveShape::Plane && glm::length(v.position) > 1e-3f) {
        EXPECT_GE(glm::dot(v.normal, v.position), -1e-4f);
      }
    }
    EXPECT_NEAR(hi.x - lo.x, 1, 1e-4);
    EXPECT_NEAR(hi.z - lo.z, 1, 1e-4);
    EXPECT_NEAR(hi.y - lo.y, shape == PrimitiveShape::Plane ? 0 : 1, 1e-4);
  }
}

// A capsule 1.8 tall and 0.8 across keeps round ends once scaled: every end point lies one
// radius from its end's centre.
TEST(PrimitiveMesh, CapsuleEndsStayRoundAfterTheObjectsScale) {
  const float aspect = 1.8f / 0.8f;
  const engine::PrimitiveMesh mesh = engine::BuildPrimitiveMesh(PrimitiveShape::Capsule, aspect);
  const engine::Vec3 scale{0.8f, 1.8f, 0.8f};
  const float radius = 0.4f;
  const float topCentre = 0.9f - radius;
  int checked = 0;
  for (const engine::MeshVertex& v : mesh.vertices) {
    const engine::Vec3 p = v.position * scale;
    if (p.y > topCentre + 1e-3f) {
      EXPECT_NEAR(glm::length(p - engine::Vec3{0, topCentre, 0}), radius, 2e-3);
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
