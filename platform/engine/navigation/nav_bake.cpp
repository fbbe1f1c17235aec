/*
 * Turns a level's triangles into the bytes of one Detour navigation mesh tile with Recast.
 * BakeNavTile first checks the geometry and settings, then converts the metric settings into voxel
 * units and runs the stages in a fixed order: heightfield, compact heightfield, regions, contours,
 * polygons, height detail, packed tile. Each stage consumes the one before it, and the large
 * intermediates are freed once nothing later reads them. A stage that fails ends the bake with an
 * error text that includes what Recast logged, along with the statistics gathered so far.
 */
#include "platform/engine/navigation/nav_bake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace engine {
namespace {

// Larger grids cost hundreds of MB in a single tile; such a level wants a bigger cell size.
constexpr long long kMaxGridCells = 16ll * 1024 * 1024;
// Limits long, thin levels that the cell count alone would let through: 100000 x 100 is only 10
// million cells but far too long. A square level meets the cell limit first, at 4096 x 4096.
constexpr int kMaxGridSide = 8192;
// Settings divided by the cell size land a hair below whole numbers (0.4 / 0.1 = 3.9999998f);
// this keeps a climb of 0.4 m at 4 voxels instead of 3.
constexpr float kVoxelRoundingSlack = 1e-3f;

// Collects Recast's error messages so a failed step can say why.
class BakeLog final : public rcContext {
 public:
  // The true switches the context's logging on; without it Recast would never call doLog and
  // errors would lack their cause.
  BakeLog() : rcContext(true) {}
  const std::string& Errors() const { return errors_; }

 protected:
  // Only errors are kept; warnings and progress messages are dropped. The length is clamped
  // because a negative one would turn into a huge size_t.
  void doLog(const rcLogCategory category, const char* message, const int length) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors_.empty()) errors_ += "; ";
    errors_.append(message, static_cast<std::size_t>(std::max(length, 0)));
  }

 private:
  std::string errors_;
};

// One deleter with an overload per Recast type, so that RecastPtr picks the matching free function
// by pointer type. These objects come from Recast's own allocator and must not go to delete.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// Rounds up, for sizes the agent needs at least: a radius of 0.5 with voxels of 0.2 is 2.5 and
// becomes 3. The slack is subtracted so that a quotient of 3.00001 stays 3. Zero metres gives 0.
int VoxelsUp(float metres, float voxel) {
  return static_cast<int>(std::ceil(metres / voxel - kVoxelRoundingSlack));
}
// Rounds down, for limits the agent must not exceed: a climb of 0.35 with voxels of 0.1 gives 3,
// not 4.
int VoxelsDown(float metres, float voxel) {
  return static_cast<int>(std::floor(metres / voxel + kVoxelRoundingSlack));
}

// Returns the first problem found, or an empty string when the geometry can be handed to Recast.
std::string CheckInput(const NavBuildInput& input) {
  if (input.vertices.empty() || input.indices.empty()) return "the level has no triangles";
  if (input.indices.size() % 3 != 0) {
    return "index count " + std::to_string(input.indices.size()) + " is not a multiple of 3";
  }
  // Must come before the casts to int below and in BakeNavTile. The vertex limit is divided by 3
  // because each vertex is three floats, addressed with int offsets.
  if (input.vertices.size() > static_cast<std::size_t>(INT32_MAX / 3) ||
      input.indices.size() > static_cast<std::size_t>(INT32_MAX)) {
    return "the level has too many vertices or triangles for one bake";
  }
  // A single NaN or infinity would spoil the bounds, and the grid size is computed from those.
  for (std::size_t i = 0; i < input.vertices.size(); ++i) {
    const Vec3& v = input.vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return "vertex " + std::to_string(i) + " is not a finite number";
    }
  }
  const int vertexCount = static_cast<int>(input.vertices.size());
  for (std::size_t i = 0; i < input.indices.size(); ++i) {
    if (input.indices[i] < 0 || input.indices[i] >= vertexCount) {
      return "index " + std::to_string(i) + " (" + std::to_string(input.indices[i]) +
             ") is outside the " + std::to_string(vertexCount) + " vertices";
    }
  }
  return {};
}

std::string CheckSettings(const NavBuildSettings& s) {
  // Tested first because every ordered comparison with NaN is false, so a check such as "value <
  // 0" further down would let it pass.
  for (const float value :
       {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
        s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError}) {
    if (!std::isfinite(value)) return "a navigation setting is not a finite number";
  }
  if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return "cell size and height must be > 0";
  if (s.agentRadius < 0 || s.agentMaxClimb < 0) return "agent radius and climb must be >= 0";
  if (s.agentMaxSlope < 0 || s.agentMaxSlope >= 90) return "agent max slope must be in [0, 90)";
  // Relies on cellHeight having been found positive above, as it divides by it. With cells of 0.2,
  // a height of 0.5 rounds up to 3 and passes, while 0.4 gives 2 and is refused.
  if (VoxelsUp(s.agentHeight, s.cellHeight) < 3) {
    return "agent height must be at least 3 cell heights";
  }
  // The upper limit keeps the squares taken in MakeConfig within int: 4096 * 4096 is 16777216.
  if (s.regionMinSize < 0 || s.regionMergeSize < 0 || s.regionMinSize > 4096 ||
      s.regionMergeSize > 4096) {
    return "region sizes must be in [0, 4096] cells";
  }
  if (s.edgeMaxLength < 0 || s.edgeMaxError < 0 || s.detailSampleDistance < 0 ||
      s.detailSampleMaxError < 0) {
    return "edge and detail settings must be >= 0";
  }
  if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON) {
    return "verts per polygon must be in [3, " + std::to_string(DT_VERTS_PER_POLYGON) + "]";
  }
  return {};
}

// Expects settings that passed CheckSettings. Height and radius round up and climb rounds down, so
// voxel rounding makes the mesh stricter rather than looser. Bounds and grid size stay zero here;
// BakeNavTile fills them from the geometry.
rcConfig MakeConfig(const NavBuildSettings& s) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = VoxelsUp(s.agentHeight, s.cellHeight);
  cfg.walkableClimb = VoxelsDown(s.agentMaxClimb, s.cellHeight);
  cfg.walkableRadius = VoxelsUp(s.agentRadius, s.cellSize);
  // Metres to whole cells, truncated: 12 m with cells of 0.5 gives 24. A length under one cell
  // becomes 0, which turns off Recast's splitting of long edges.
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square: 8 means regions under 64 cells.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;  // Recast takes an area in cells
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  // Recast takes both in metres.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.detailSampleDistance * s.cellSize;
  cfg.detailSampleMaxError = s.detailSampleMaxError * s.cellHeight;
  cfg.borderSize = 0;  // one tile: nothing to stitch at the borders
  return cfg;
}

void Report(const NavProgress& progress, float fraction) {
  if (progress) progress(fraction);
}

}  // namespace

// Detour allocates the tile with dtAlloc, so it has to be released with dtFree.
void DetourFree::operator()(unsigned char* data) const { dtFree(data); }

NavTileBake BakeNavTile(const NavBuildInput& input, const NavBuildSettings& settings,
                        const NavProgress& progress) {
  NavTileBake bake;
  BakeLog log;
  // Moves bake out, so the caller must return the result at once and not touch bake again.
  // Statistics set before the failure go along with it.
  auto fail = [&](const std::string& what) {
    bake.error = "navigation bake: " + what;
    if (!log.Errors().empty()) bake.error += " (" + log.Errors() + ")";
    return std::move(bake);
  };

  // 1. Validate before handing raw pointers to Recast: it trusts every index and size.
  if (auto problem = CheckInput(input); !problem.empty()) return fail(problem);
  if (auto problem = CheckSettings(settings); !problem.empty()) return fail(problem);
  // Reads the vertices as one run of x, y, z floats, which needs Vec3 to be exactly three packed
  // floats. Element 0 exists because CheckInput refuses empty input.
  const float* verts = &input.vertices[0].x;
  const int vertexCount = static_cast<int>(input.vertices.size());
  const int* tris = input.indices.data();
  const int triangleCount = static_cast<int>(input.indices.size() / 3);
  bake.stats.triangleCount = triangleCount;

  // 2. Size the voxel grid around the geometry.
  rcConfig cfg = MakeConfig(settings);
  rcCalcBounds(verts, vertexCount, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  bake.stats.gridWidth = cfg.width;
  // In rcConfig, height is the number of cells along z, not the vertical size.
  bake.stats.gridDepth = cfg.height;
  if (cfg.width < 1 || cfg.height < 1) return fail("the level has no horizontal extent");
  // Widened to long long before multiplying, so the product cannot overflow.
  if (cfg.width > kMaxGridSide || cfg.height > kMaxGridSide ||
      static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells) {
    return fail("the level is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells, too large for one tile; use a larger cell size");
  }
  // Spans store their heights in a limited number of bits, so a level with more vertical steps
  // than that cannot be represented.
  if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
    return fail("the level is too tall for the cell height");
  }
  Report(progress, 0.05f);

  // 3. Mark walkable triangles; a level with none is almost always wound the wrong way.
  std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
  // Raises only triangles that are flat enough and face up; the others keep RC_NULL_AREA but are
  // still rasterised, so walls and steep slopes block the agent.
  rcMarkWalkableTriangles(&log, cfg.walkableSlopeAngle, verts, vertexCount, tris, triangleCount,
                          areas.data());
  bake.stats.walkableTriangleCount =
      static_cast<int>(std::count_if(areas.begin(), areas.end(), [](unsigned char a) {
        return a != RC_NULL_AREA;
      }));
  if (bake.stats.walkableTriangleCount == 0) {
    return fail("none of the " + std::to_string(triangleCount) +
                " triangles is walkable: floors must be wound so that cross(b - a, c - a) "
                "points up, and be no steeper than the max slope");
  }

  // 4. Rasterise into a heightfield and drop spans an agent cannot stand on.
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid) return fail("out of memory for the heightfield");
  if (!rcCreateHeightfield(&log, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                           cfg.ch)) {
    return fail("could not create the heightfield");
  }
  if (!rcRasterizeTriangles(&log, verts, vertexCount, tris, areas.data(), triangleCount, *solid,
                            cfg.walkableClimb)) {
    return fail("could not rasterise the triangles");
  }
  Report(progress, 0.25f);
  // The order matters: this filter makes low obstacles such as kerbs walkable again, and would
  // undo the ledge filter if it ran after it.
  rcFilterLowHangingWalkableObstacles(&log, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&log, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&log, cfg.walkableHeight, *solid);
  Report(progress, 0.35f);

  // 5. Compact the walkable spans and keep the agent radius away from walls and drops.
  RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact) return fail("out of memory for the compact heightfield");
  if (!rcBuildCompactHeightfield(&log, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
    return fail("could not build the compact heightfield");
  }
  // Not read again, so it is freed before the later stages allocate.
  solid.reset();
  if (!rcErodeWalkableArea(&log, cfg.walkableRadius, *compact)) {
    return fail("could not erode the walkable area");
  }
  Report(progress, 0.5f);

  // 6. Partition into regions (watershed: the best polygons for a one-off bake).
  if (!rcBuildDistanceField(&log, *compact)) return fail("could not build the distance field");
  if (!rcBuildRegions(&log, *compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return fail("could not build regions");
  }
  Report(progress, 0.65f);

  // 7. Trace region outlines and turn them into convex polygons.
  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours) return fail("out of memory for the contours");
  if (!rcBuildContours(&log, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    return fail("could not build contours");
  }
  Report(progress, 0.75f);
  RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  if (!polys) return fail("out of memory for the polygon mesh");
  if (!rcBuildPolyMesh(&log, *contours, cfg.maxVertsPerPoly, *polys)) {
    return fail("could not build the polygon mesh");
  }
  bake.stats.polygonCount = polys->npolys;
  bake.stats.vertexCount = polys->nverts;
  // Possible even with walkable triangles, for instance when every floor is narrower than twice
  // the agent radius and erosion removes it all.
  if (polys->npolys == 0) {
    return fail("no walkable area is left once the agent radius and height are applied");
  }
  // Detour indexes a tile's vertices with 16 bits and refuses this many; testing here gives a
  // message that names the remedy.
  if (polys->nverts >= 0xffff) {
    return fail("the mesh has more vertices than one tile can hold; use a larger cell size");
  }
  Report(progress, 0.85f);

  // 8. Height detail, so positions on the mesh follow the ground closely.
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail) return fail("out of memory for the detail mesh");
  // Samples ground heights from the compact heightfield, which is why that is kept until this is
  // done.
  if (!rcBuildPolyMeshDetail(&log, *polys, *compact, cfg.detailSampleDist,
                             cfg.detailSampleMaxError, *detail)) {
    return fail("could not build the detail mesh");
  }
  compact.reset();
  contours.reset();
  Report(progress, 0.95f);

  // 9. Flag every polygon walkable (left at 0, every Detour query would silently reject it) and
  //    give Recast's generic walkable area our own id.
  for (int i = 0; i < polys->npolys; ++i) {
    polys->flags[i] = kNavPolyWalkable;
    if (polys->areas[i] == RC_WALKABLE_AREA) polys->areas[i] = kNavAreaGround;
  }

  // 10. Pack the Detour tile.
  dtNavMeshCreateParams params{};
  // The params only point into polys and detail, so both must stay alive until dtCreateNavMeshData
  // has copied them into the tile.
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = settings.agentHeight;  // world units here, not voxels
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentMaxClimb;
  std::copy(polys->bmin, polys->bmin + 3, params.bmin);
  std::copy(polys->bmax, polys->bmax + 3, params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    return fail("Detour could not pack the polygon mesh");
  }
  // From here bake owns the buffer, and the size must travel with it because the raw bytes do not
  // carry their length.
  bake.data.reset(data);
  bake.size = size;
  Report(progress, 1.0f);
  return bake;
}

}  // namespace engine
