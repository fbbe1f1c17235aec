/*
 * Builds the vertex and index lists of the primitive shapes. Flat faces come from quads, round
 * surfaces from rings of vertices swept around y, and the cylinder's ends from discs. Each helper
 * appends to the same mesh and offsets its indices by the vertices already there, so helpers can
 * be combined in one shape. Faces that meet at a sharp edge keep separate vertices, because a
 * vertex holds only one normal.
 */
#include "platform/engine/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // round shapes: slices around y
constexpr int kRings = 12;     // and rings from pole to pole

// Corners go around the edge in an order where (b - a) x (c - a) points along n. The quad is split
// along a-c: with 4 vertices already present, the triangles are 4, 5, 6 and 4, 6, 7.
void AddQuad(PrimitiveMesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
  const auto base = static_cast<uint32_t>(mesh.vertices.size());
  for (const Vec3& p : {a, b, c, d}) mesh.vertices.push_back({p, n});
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AddBox(PrimitiveMesh& mesh) {
  const float h = 0.5f;
  AddQuad(mesh, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  AddQuad(mesh, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  AddQuad(mesh, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  AddQuad(mesh, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  AddQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  AddQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
}

// A grid of rings around y: ring r sits at height y(r) with radius rad(r) and normal n(r, angle).
template <class RingFn>
void AddLathe(PrimitiveMesh& mesh, int rings, RingFn ring) {
  const auto base = static_cast<uint32_t>(mesh.vertices.size());
  for (int r = 0; r <= rings; ++r) {
    float y = 0, radius = 0, ny = 0, nr = 0;
    ring(r, y, radius, ny, nr);
    // The last column repeats the first at a full turn, so a ring has 25 vertices for 24 slices
    // and the index step below needs no wrap-around.
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / kSegments;
      const float cx = std::cos(a), sz = std::sin(a);
      // The tiny upward nudge keeps normalize from dividing by zero if a ring gives a zero normal,
      // and is too small to tilt the others noticeably.
      mesh.vertices.push_back({{radius * cx, y, radius * sz}, glm::normalize(Vec3{nr * cx, ny, nr * sz} + Vec3{0, 1e-6f, 0})});
    }
  }
  const uint32_t stride = kSegments + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const uint32_t i0 = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
      const uint32_t i1 = i0 + stride;
      // Two triangles fill the cell between this ring and the next. With base 0, r = 1 and s = 0,
      // i0 is 25 and i1 is 50, giving 25, 50, 26 and 26, 50, 51.
      mesh.indices.insert(mesh.indices.end(), {i0, i1, i0 + 1, i0 + 1, i1, i1 + 1});
    }
  }
}

void AddDisc(PrimitiveMesh& mesh, float y, float ny) {
  const auto centre = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({{0, y, 0}, {0, ny, 0}});
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / kSegments;
    mesh.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, ny, 0}});
  }
  // A fan around the centre. Its last triangle ends at centre + 25, the repeated first rim point,
  // which closes the circle.
  for (uint32_t s = 0; s < kSegments; ++s) mesh.indices.insert(mesh.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

}  // namespace

PrimitiveMesh BuildPrimitiveMesh(PrimitiveShape shape, float capsuleAspect) {
  PrimitiveMesh mesh;
  switch (shape) {
    case PrimitiveShape::Box:
      AddBox(mesh);
      break;
    case PrimitiveShape::Sphere:
      AddLathe(mesh, kRings, [](int r, float& y, float& radius, float& ny, float& nr) {
        // Ring 0 gives y = -0.5 with radius 0, ring 6 gives y = 0 with radius 0.5, and ring 12
        // closes at the top.
        const float phi = kPi * static_cast<float>(r) / kRings;  // 0 at the bottom pole
        ny = -std::cos(phi);
        nr = std::sin(phi);
        y = 0.5f * ny;
        radius = 0.5f * nr;
      });
      break;
    case PrimitiveShape::Cylinder:
      AddLathe(mesh, 1, [](int r, float& y, float& radius, float& ny, float& nr) {
        y = r == 0 ? -0.5f : 0.5f;
        radius = 0.5f;
        ny = 0;
        nr = 1;
      });
      // The discs bring their own rim vertices, since the wall's normals point sideways and would
      // shade the ends as if they were round.
      AddDisc(mesh, -0.5f, -1);
      AddDisc(mesh, 0.5f, 1);
      break;
    case PrimitiveShape::Capsule: {
      // In unit height, the ends have radius 0.5/aspect vertically but 0.5 across, so after the
      // object's scale (diameter across, aspect times that up) they come out round.
      const float aspect = std::max(capsuleAspect, 1.0f);
      // With an aspect of 1 the two caps meet in the middle. A smaller aspect would make them
      // taller than half the shape and overlap, hence the floor of 1.
      const float capHeight = 0.5f / aspect;
      const int half = kRings / 2;
      // One ring more than the sphere, so the equator appears twice and the straight wall spans
      // the gap. At aspect 2, capHeight is 0.25: rings 6 and 7 both have radius 0.5 but sit at y =
      // -0.25 and 0.25, and ring 13 reaches 0.5.
      AddLathe(mesh, kRings + 1, [&](int r, float& y, float& radius, float& ny, float& nr) {
        const int k = r <= half ? r : r - 1;  // the two middle rings share an angle
        const float phi = kPi * static_cast<float>(k) / kRings;
        ny = -std::cos(phi);
        nr = std::sin(phi);
        radius = 0.5f * nr;
        y = (r <= half ? -0.5f + capHeight : 0.5f - capHeight) + capHeight * ny;
      });
      break;
    }
    case PrimitiveShape::Plane:
      AddQuad(mesh, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
      break;
  }
  return mesh;
}

}  // namespace engine
