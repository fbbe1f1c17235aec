#include "platform/engine/navigation/nav_tile_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <DetourNavMesh.h>

namespace engine {
namespace {

std::uint64_t Align4(std::uint64_t bytes) { return (bytes + 3) & ~std::uint64_t{3}; }

// The tile's arrays, copied out of the bytes (which need not be aligned for these types).
struct TileArrays {
  dtMeshHeader header{};
  std::vector<float> verts;
  std::vector<dtPoly> polys;
  std::vector<dtLink> links;
  std::vector<dtPolyDetail> detailMeshes;
  std::vector<float> detailVerts;
  std::vector<std::uint8_t> detailTris;
  std::vector<dtBVNode> bvTree;
  std::vector<dtOffMeshConnection> offMeshCons;
};

template <typename T>
void Take(std::span<const std::uint8_t> tile, std::size_t& offset, std::size_t count, std::vector<T>& out) {
  out.resize(count);
  if (count > 0) std::memcpy(out.data(), tile.data() + offset, sizeof(T) * count);
  offset += static_cast<std::size_t>(Align4(sizeof(T) * count));
}

// The counts must be sane and add up to exactly the bytes we have: Detour lays its arrays out
// from them.
std::string CheckLayout(std::span<const std::uint8_t> tile, const dtMeshHeader& h) {
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
    return "tile data has a foreign magic or version";
  }
  for (const int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
    if (count < 0) return "tile data has a negative element count";
  }
  if (h.polyCount == 0 || h.offMeshBase < 0 || h.offMeshBase > h.polyCount) {
    return "tile data has no polygons or a bad off-mesh range";
  }
  auto bytes = [](std::uint64_t size, int count) { return Align4(size * static_cast<std::uint64_t>(count)); };
  const std::uint64_t expected =
      Align4(sizeof(dtMeshHeader)) + bytes(3 * sizeof(float), h.vertCount) +
      bytes(sizeof(dtPoly), h.polyCount) + bytes(sizeof(dtLink), h.maxLinkCount) +
      bytes(sizeof(dtPolyDetail), h.detailMeshCount) + bytes(3 * sizeof(float), h.detailVertCount) +
      bytes(4, h.detailTriCount) + bytes(sizeof(dtBVNode), h.bvNodeCount) +
      bytes(sizeof(dtOffMeshConnection), h.offMeshConCount);
  if (expected != tile.size()) {
    return "tile data is " + std::to_string(tile.size()) + " bytes, its header describes " +
           std::to_string(expected);
  }
  return {};
}

// No level reaches this far from its origin (metres); within it, Detour's squared distances
// stay far inside float range. Its closest-point search relies on that: when every distance
// overflows it uses a point it never found.
constexpr float kMaxCoordinate = 1e5f;

// Detour sizes its tile grid and quantises its queries from these.
std::string CheckHeaderValues(const dtMeshHeader& h) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(h.bmin[axis]) || !std::isfinite(h.bmax[axis]) || h.bmin[axis] > h.bmax[axis] ||
        std::fabs(h.bmin[axis]) > kMaxCoordinate || std::fabs(h.bmax[axis]) > kMaxCoordinate) {
      return "tile data has bad bounds";
    }
  }
  if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor < 0 || !std::isfinite(h.walkableHeight) ||
      !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb)) {
    return "tile data has a bad agent size or tree scale";
  }
  // Off-mesh connections are the polygons from offMeshBase on, one each.
  if (h.offMeshConCount != h.polyCount - h.offMeshBase) return "tile data's off-mesh connections do not match its polygons";
  // Every ground polygon has a detail mesh: queries of a polygon's height read it.
  if (h.detailMeshCount < h.offMeshBase) return "tile data has fewer detail meshes than polygons";
  return {};
}

std::string CheckPolygons(const TileArrays& t) {
  const auto& h = t.header;
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& poly = t.polys[static_cast<std::size_t>(i)];
    const std::string which = "polygon " + std::to_string(i);
    const bool offMesh = i >= h.offMeshBase;
    if (poly.getType() != (offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND)) {
      return "tile data's " + which + " has the wrong type";
    }
    const int minimum = offMesh ? 2 : 3;
    if (poly.vertCount < minimum || poly.vertCount > DT_VERTS_PER_POLYGON) {
      return "tile data's " + which + " has " + std::to_string(poly.vertCount) + " vertices";
    }
    if (poly.firstLink != DT_NULL_LINK && poly.firstLink >= static_cast<unsigned>(h.maxLinkCount)) {
      return "tile data's " + which + " has a link outside the tile";
    }
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount) return "tile data's " + which + " has a vertex outside the tile";
      const unsigned short neighbour = poly.neis[j];
      // 0: no neighbour; the external flag: a neighbouring tile, which is looked up, not indexed.
      if (neighbour != 0 && (neighbour & DT_EXT_LINK) == 0 && neighbour - 1 >= h.polyCount) {
        return "tile data's " + which + " has a neighbour outside the tile";
      }
    }
  }
  return {};
}

std::string CheckLinks(const TileArrays& t) {
  for (std::size_t i = 0; i < t.links.size(); ++i) {
    const dtLink& link = t.links[i];
    if (link.next != DT_NULL_LINK && link.next >= t.links.size()) {
      return "tile data's link " + std::to_string(i) + " continues outside the tile";
    }
    if (link.edge >= DT_VERTS_PER_POLYGON) return "tile data's link " + std::to_string(i) + " has a bad edge";
  }
  return {};
}

std::string CheckDetail(const TileArrays& t) {
  const auto& h = t.header;
  for (int i = 0; i < h.detailMeshCount; ++i) {
    const dtPolyDetail& detail = t.detailMeshes[static_cast<std::size_t>(i)];
    const std::string which = "detail mesh " + std::to_string(i);
    if (std::uint64_t{detail.vertBase} + detail.vertCount > static_cast<std::uint64_t>(h.detailVertCount)) {
      return "tile data's " + which + " has vertices outside the tile";
    }
    if (std::uint64_t{detail.triBase} + detail.triCount > static_cast<std::uint64_t>(h.detailTriCount)) {
      return "tile data's " + which + " has triangles outside the tile";
    }
    // Detour's closest-point search walks a ground polygon's triangles' boundary edges and uses
    // the nearest it found without checking that it found one: it needs a triangle, and a
    // boundary edge among them (a real polygon's outline is made of them).
    if (i < h.offMeshBase && detail.triCount == 0) return "tile data's " + which + " has no triangles";
    bool boundary = false;
    // A triangle's corner is one of its polygon's vertices, or one of the detail mesh's own.
    const int polygonVerts = i < h.polyCount ? t.polys[static_cast<std::size_t>(i)].vertCount : 0;
    for (unsigned k = 0; k < detail.triCount; ++k) {
      const std::uint8_t* tri = &t.detailTris[(std::size_t{detail.triBase} + k) * 4];
      for (int corner = 0; corner < 3; ++corner) {
        if (tri[corner] >= polygonVerts + detail.vertCount) {
          return "tile data's " + which + " has a triangle corner outside it";
        }
      }
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) {
        return "tile data's " + which + " has a triangle with a corner twice";
      }
      for (int edge = 0; edge < 3; ++edge) {
        boundary = boundary || (dtGetDetailTriEdgeFlags(tri[3], edge) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      }
    }
    if (i < h.offMeshBase && !boundary) return "tile data's " + which + " has no boundary edge";
  }
  return {};
}

std::string CheckTree(const TileArrays& t) {
  const auto count = static_cast<std::int64_t>(t.bvTree.size());
  for (std::int64_t n = 0; n < count; ++n) {
    const dtBVNode& node = t.bvTree[static_cast<std::size_t>(n)];
    // A leaf names a polygon; an inner node's negative index skips its subtree.
    if (node.i >= 0) {
      if (node.i >= t.header.polyCount) return "tile data's tree names a polygon outside the tile";
    } else if (n - static_cast<std::int64_t>(node.i) > count) {
      return "tile data's tree skips past its end";
    }
  }
  return {};
}

std::string CheckOffMesh(const TileArrays& t) {
  const auto& h = t.header;
  for (std::size_t i = 0; i < t.offMeshCons.size(); ++i) {
    const dtOffMeshConnection& con = t.offMeshCons[i];
    if (con.poly < h.offMeshBase || con.poly >= h.polyCount) {
      return "tile data's off-mesh connection " + std::to_string(i) + " names a polygon outside its range";
    }
    for (const float value : con.pos) {
      if (!std::isfinite(value)) return "tile data's off-mesh connection " + std::to_string(i) + " has a bad end";
    }
    if (!std::isfinite(con.rad) || con.rad < 0) return "tile data's off-mesh connection " + std::to_string(i) + " has a bad radius";
  }
  return {};
}

}  // namespace

std::string CheckNavTile(std::span<const std::uint8_t> tile) {
  if (tile.size() < sizeof(dtMeshHeader)) return "tile data is shorter than its header";
  if (tile.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return "tile data is too large";
  TileArrays t;
  std::memcpy(&t.header, tile.data(), sizeof t.header);
  if (std::string problem = CheckLayout(tile, t.header); !problem.empty()) return problem;
  if (std::string problem = CheckHeaderValues(t.header); !problem.empty()) return problem;
  const dtMeshHeader& h = t.header;
  auto count = [](int n) { return static_cast<std::size_t>(n); };
  std::size_t offset = static_cast<std::size_t>(Align4(sizeof(dtMeshHeader)));
  Take(tile, offset, count(h.vertCount) * 3, t.verts);
  Take(tile, offset, count(h.polyCount), t.polys);
  Take(tile, offset, count(h.maxLinkCount), t.links);
  Take(tile, offset, count(h.detailMeshCount), t.detailMeshes);
  Take(tile, offset, count(h.detailVertCount) * 3, t.detailVerts);
  Take(tile, offset, count(h.detailTriCount) * 4, t.detailTris);
  Take(tile, offset, count(h.bvNodeCount), t.bvTree);
  Take(tile, offset, count(h.offMeshConCount), t.offMeshCons);
  // Vertices lie in the tile's bounds; a little beyond is allowed for the detail heights.
  auto outside = [&](const std::vector<float>& values) {
    float margin = 1.0f;
    for (int axis = 0; axis < 3; ++axis) margin = std::max(margin, 0.1f * (h.bmax[axis] - h.bmin[axis]));
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int axis = static_cast<int>(i % 3);
      // Written so that NaN counts as outside.
      if (!(values[i] >= h.bmin[axis] - margin && values[i] <= h.bmax[axis] + margin)) return true;
    }
    return false;
  };
  if (outside(t.verts)) return "tile data has a vertex outside its bounds";
  if (outside(t.detailVerts)) return "tile data has a detail vertex outside its bounds";
  for (auto check : {CheckPolygons, CheckLinks, CheckDetail, CheckTree, CheckOffMesh}) {
    if (std::string problem = check(t); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace engine
