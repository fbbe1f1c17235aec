#pragma once
// Turns level triangles into one Detour tile (a single-tile "solo" mesh) with Recast.

#include <memory>
#include <string>

#include "platform/engine/navigation/nav_build.h"

namespace engine {

// Polygon flag every baked polygon carries. Detour's query filters pass only polygons whose
// flags match, so a polygon left at 0 would be invisible to every query.
constexpr unsigned short kNavPolyWalkable = 0x1;
// Area id of ordinary ground (Detour area ids are < 64; costs per area default to 1).
constexpr unsigned char kNavAreaGround = 0;

struct NavBakeStats {
  int triangleCount = 0;
  int walkableTriangleCount = 0;  // facing up and no steeper than the max slope
  int gridWidth = 0;              // voxel columns along x
  int gridDepth = 0;              // voxel columns along z
  int polygonCount = 0;
  int vertexCount = 0;
};

struct DetourFree {
  void operator()(unsigned char* data) const;
};

struct NavTileBake {
  std::unique_ptr<unsigned char, DetourFree> data;  // Detour tile data, freed with dtFree
  int size = 0;                                     // bytes
  NavBakeStats stats;
  std::string error;  // empty on success; otherwise says which input or step failed and why
};

// Runs the whole Recast pipeline. Thread-safe: it touches nothing but its arguments.
NavTileBake BakeNavTile(const NavBuildInput& input, const NavBuildSettings& settings,
                        const NavProgress& progress = {});

}  // namespace engine
