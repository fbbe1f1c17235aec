#include "platform/engine/navigation/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include "platform/engine/navigation/nav_blob.h"
#include "platform/engine/navigation/nav_tile_check.h"

namespace engine {
namespace {

bool IsFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void NavMesh::DetourMeshFree::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::DetourQueryFree::operator()(dtNavMeshQuery* query) const {
  dtFreeNavMeshQuery(query);
}

NavMesh::~NavMesh() = default;

NavMeshResult NavMesh::FromTileData(unsigned char* data, int size, std::uint64_t inputHash) {
  NavMeshResult result;
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->mesh_.reset(dtAllocNavMesh());
  mesh->query_.reset(dtAllocNavMeshQuery());
  if (!mesh->mesh_ || !mesh->query_) {
    // No mesh has accepted the buffer yet, so it must be freed by hand here.
    dtFree(data);
    result.error = "out of memory for the navigation mesh";
    return result;
  }
  // With DT_TILE_FREE_DATA the mesh owns the data only once it has accepted it.
  if (dtStatusFailed(mesh->mesh_->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    result.error = "Detour rejected the navigation tile";
    return result;
  }
  // No dtFree on this failure: the mesh already owns the tile and releases it when the local
  // pointer goes, and a second free would corrupt the heap.
  if (dtStatusFailed(mesh->query_->init(mesh->mesh_.get(), kQueryNodes))) {
    result.error = "could not set up the navigation query";
    return result;
  }
  // Detour's filter passes a polygon that has at least one included flag and no excluded one.
  mesh->filter_.setIncludeFlags(kNavPolyWalkable);
  mesh->filter_.setExcludeFlags(0);
  mesh->inputHash_ = inputHash;
  result.mesh = std::move(mesh);
  return result;
}

NavMeshResult NavMesh::Bake(const NavBuildInput& input, const NavBuildSettings& settings,
                            const NavProgress& progress) {
  NavTileBake tile = BakeNavTile(input, settings, progress);
  if (!tile.error.empty()) {
    NavMeshResult failed;
    failed.error = std::move(tile.error);
    failed.stats = tile.stats;
    return failed;
  }
  // After release() the buffer belongs to FromTileData, whether it succeeds or fails.
  NavMeshResult result =
      FromTileData(tile.data.release(), tile.size, HashBakeInputs(input, settings));
  // FromTileData leaves the stats at their defaults, so they are copied in even when it fails.
  result.stats = tile.stats;
  return result;
}

NavMeshResult NavMesh::Load(std::span<const std::uint8_t> blob) {
  NavMeshResult result;
  const nav_blob::ReadResult read = nav_blob::Read(blob);
  if (!read.error.empty()) {
    result.error = read.error;
    return result;
  }
  if (auto problem = CheckNavTile(read.payload); !problem.empty()) {
    result.error = problem;
    return result;
  }
  auto* data = static_cast<unsigned char*>(dtAlloc(read.payload.size(), DT_ALLOC_PERM));
  if (!data) {
    result.error = "out of memory for the navigation tile";
    return result;
  }
  std::memcpy(data, read.payload.data(), read.payload.size());
  return FromTileData(data, static_cast<int>(read.payload.size()), read.inputHash);
}

std::vector<std::uint8_t> NavMesh::Serialize() const {
  // The cast picks Detour's public const getTile; the non-const overload is private. A mesh
  // initialised from a single tile keeps it in slot 0.
  const dtMeshTile* tile = static_cast<const dtNavMesh&>(*mesh_).getTile(0);
  return nav_blob::Write(
      inputHash_, std::span<const std::uint8_t>(tile->data, static_cast<std::size_t>(tile->dataSize)));
}

const dtMeshHeader& NavMesh::TileHeader() const {
  return *static_cast<const dtNavMesh&>(*mesh_).getTile(0)->header;
}

int NavMesh::PolygonCount() const { return TileHeader().polyCount; }
float NavMesh::AgentRadius() const { return TileHeader().walkableRadius; }
float NavMesh::AgentHeight() const { return TileHeader().walkableHeight; }
float NavMesh::AgentMaxClimb() const { return TileHeader().walkableClimb; }

std::optional<NavPoint> NavMesh::FindNearest(const Vec3& point, const Vec3& halfExtents) const {
  // Detour quantises coordinates to integers; a NaN or infinity there is undefined behaviour.
  if (!IsFinite(point) || !IsFinite(halfExtents)) return std::nullopt;
  // Detour walks its tile grid over the whole search box, and its squared distances overflow
  // for points far enough away (its search then uses a point it never found). So a point many
  // level-widths from the mesh has nothing near it, and the box never reaches past the mesh.
  const dtMeshHeader& tile = TileHeader();
  Vec3 extents = glm::abs(halfExtents);
  for (int axis = 0; axis < 3; ++axis) {
    const float reach = 10.0f * std::max(tile.bmax[axis] - tile.bmin[axis], 1.0f);
    if (point[axis] < tile.bmin[axis] - reach || point[axis] > tile.bmax[axis] + reach) return std::nullopt;
    const float wholeMesh = std::max(point[axis] - tile.bmin[axis], tile.bmax[axis] - point[axis]) + 1.0f;
    extents[axis] = std::min(extents[axis], wholeMesh);
  }
  NavPoint found{point, 0};
  // Detour reports success with a zero polygon (and leaves the point untouched) when nothing is
  // in reach, so the polygon is what tells.
  const dtStatus status =
      query_->findNearestPoly(&point.x, &extents.x, &filter_, &found.polygon, &found.position.x);
  if (dtStatusFailed(status) || found.polygon == 0) return std::nullopt;
  return found;
}

bool NavMesh::IsOnMesh(const Vec3& point, float tolerance) const {
  return SamplePosition(point, tolerance).has_value();
}

std::optional<Vec3> NavMesh::SamplePosition(const Vec3& point, float maxDistance) const {
  // Written as a negated comparison so that NaN is refused along with negative distances; zero is
  // allowed.
  if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return std::nullopt;
  // With maxDistance 1, a hit offset by (0.8, 0.8, 0) is inside the box but about 1.13 away, so it
  // is dropped.
  const auto nearest = FindNearest(point, Vec3(maxDistance));
  // The search box reaches into its corners; the answer must lie within the sphere.
  if (!nearest || glm::distance(nearest->position, point) > maxDistance) return std::nullopt;
  return nearest->position;
}

}  // namespace engine
