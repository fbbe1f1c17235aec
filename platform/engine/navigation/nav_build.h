#pragma once
// What a navigation bake reads: the level's static geometry as triangles and the agent/voxel
// settings. Plain data plus the helpers that fill it.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

// Static level geometry in world space (metres, y up) as an indexed triangle soup; usually the
// scene's static colliders. Every three indices form one triangle.
//
// Winding decides which side of a triangle is walkable: a floor must be wound so that
// cross(b - a, c - a) points up (+y). Looked at from above with x to the right and z (forward)
// up the page, as this engine draws its maps, that is clockwise; Recast's own docs draw z down
// the page and call the same triangles counter-clockwise. Reversed floors vanish from the mesh
// without an error from the library, so the bake counts walkable triangles and fails loudly
// when there are none.
struct NavBuildInput {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // into vertices, a multiple of 3
};

// Appends a solid box as 12 triangles wound outwards (its top face is walkable when level).
// halfExtents are in metres along the box's own axes (signs ignored); rotation turns the box
// about its center.
void AppendBox(NavBuildInput& input, const Vec3& center, const Vec3& halfExtents,
               const Quat& rotation = kIdentity);

// How the level is voxelised and which agent the mesh is cut for. One mesh serves one agent
// size; the defaults suit a human-sized NPC in a box-built indoor level.
struct NavBuildSettings {
  float agentRadius = 0.5f;     // m; walkable area keeps at least this far from walls and drops
  float agentHeight = 2.0f;     // m; minimum free height above walkable ground
  float agentMaxClimb = 0.4f;   // m; highest step walked up or down
  float agentMaxSlope = 45.0f;  // degrees from horizontal, in [0, 90)
  float cellSize = 0.15f;       // m; horizontal voxel size (about radius/3 keeps doorways open)
  float cellHeight = 0.1f;      // m; vertical voxel size (steps and curbs need it small)
  int regionMinSize = 8;        // cells along one side; smaller isolated patches are dropped
  int regionMergeSize = 20;     // cells along one side; smaller regions merge into neighbours
  float edgeMaxLength = 12.0f;  // m; longer mesh border edges get split; 0 = never split
  float edgeMaxError = 1.3f;    // cells; how far a simplified border may stray from the voxels
  int vertsPerPoly = 6;         // 3..6 corners per navigation polygon
  // The height detail, in voxels so that it follows the cell size (Recast's usual 6 cells and 1
  // cell height at any size; fixed metres would sample finer, and bake slower, on coarse cells).
  float detailSampleDistance = 6.0f;  // cells (cellSize); height sampling step; < 0.9 = flat polygons
  float detailSampleMaxError = 1.0f;  // cell heights (cellHeight); how far the height mesh may stray
};

// Called with the fraction done, in [0, 1], as a bake or cache load goes through its steps.
// Runs on the thread doing the work.
using NavProgress = std::function<void(float)>;

// Content hash of everything a bake depends on: the triangles, the settings and the formats of
// the library and of our cache file. A cached mesh is valid only for the same hash.
std::uint64_t HashBakeInputs(const NavBuildInput& input, const NavBuildSettings& settings);

}  // namespace engine
