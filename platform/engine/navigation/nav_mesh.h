#pragma once
// A baked navigation mesh (one Detour tile) with the queries the engine asks of it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/engine/math/math.h"
#include "platform/engine/navigation/nav_bake.h"
#include "platform/engine/navigation/nav_build.h"

namespace engine {

class NavMesh;

struct NavMeshResult {
  std::unique_ptr<NavMesh> mesh;  // null on failure
  std::string error;              // why, when mesh is null
  NavBakeStats stats;             // filled by a bake; zero for a mesh loaded from data
  explicit operator bool() const { return mesh != nullptr; }
};

// A point on the mesh and the polygon it lies on.
struct NavPoint {
  Vec3 position{};
  dtPolyRef polygon = 0;
};

// Owns the Detour mesh and the query object for the thread that uses it. Baking and loading
// may run on a worker thread; afterwards hand the mesh to one thread (the main thread) and make
// every query from there: Detour's query object keeps search state and is not thread-safe.
// Crowds get their own query. Not copyable or movable (crowds keep pointers into it).
class NavMesh {
 public:
  // Node budget of the mesh's own query: bounds how far one path search may look.
  static constexpr int kQueryNodes = 4096;

  // Bakes the level as one tile. Fails with a message naming the bad input or failed step.
  static NavMeshResult Bake(const NavBuildInput& input, const NavBuildSettings& settings,
                            const NavProgress& progress = {});
  // Reads what Serialize wrote. Damaged or foreign data is rejected with an error; it never
  // reaches Detour unchecked.
  static NavMeshResult Load(std::span<const std::uint8_t> blob);

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Our header (magic, versions, polygon id size, input hash, checksum) + Detour's tile data.
  std::vector<std::uint8_t> Serialize() const;

  // HashBakeInputs of the triangles and settings this mesh was baked from.
  std::uint64_t InputHash() const { return inputHash_; }
  int PolygonCount() const;
  // The agent the mesh was cut for, in metres.
  float AgentRadius() const;
  float AgentHeight() const;
  float AgentMaxClimb() const;

  // Closest point on the mesh to `point` inside the box point +- halfExtents (metres); nothing
  // when no walkable polygon reaches into that box.
  std::optional<NavPoint> FindNearest(const Vec3& point, const Vec3& halfExtents) const;
  // True when the mesh passes within `tolerance` metres of the point. Positions on the mesh sit
  // up to a cell height above the modelled floor, so keep tolerance above that.
  bool IsOnMesh(const Vec3& point, float tolerance = 0.25f) const;
  // Closest point on the mesh no farther than maxDistance metres from `point`.
  std::optional<Vec3> SamplePosition(const Vec3& point, float maxDistance) const;

  // Detour objects for the crowd and other Detour-level code on the mesh's thread.
  dtNavMesh& Detour() { return *mesh_; }
  const dtNavMesh& Detour() const { return *mesh_; }
  const dtNavMeshQuery& Query() const { return *query_; }
  // Passes every polygon the bake flags walkable.
  const dtQueryFilter& WalkableFilter() const { return filter_; }

 private:
  struct DetourMeshFree {
    void operator()(dtNavMesh* mesh) const;
  };
  struct DetourQueryFree {
    void operator()(dtNavMeshQuery* query) const;
  };

  NavMesh() = default;
  // Takes ownership of Detour tile data (freed here if Detour refuses it).
  static NavMeshResult FromTileData(unsigned char* data, int size, std::uint64_t inputHash);
  const dtMeshHeader& TileHeader() const;

  std::unique_ptr<dtNavMesh, DetourMeshFree> mesh_;
  std::unique_ptr<dtNavMeshQuery, DetourQueryFree> query_;
  dtQueryFilter filter_;
  std::uint64_t inputHash_ = 0;
};

}  // namespace engine
