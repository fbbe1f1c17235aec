#include "platform/engine/navigation/nav_build.h"

#include <array>
#include <cmath>

#include <DetourNavMesh.h>

#include "platform/engine/navigation/nav_blob.h"

namespace engine {
namespace {

// Box corners by bit: bit 0 = +x, bit 1 = +y, bit 2 = +z. Each face lists its corners so that
// the fan (a, b, c), (a, c, d) has cross(b - a, c - a) pointing out of the box.
constexpr std::array<std::array<int, 4>, 6> kBoxFaces{{
    {2, 6, 7, 3},  // +y (top)
    {0, 1, 5, 4},  // -y
    {1, 3, 7, 5},  // +x
    {0, 4, 6, 2},  // -x
    {4, 5, 7, 6},  // +z
    {0, 2, 3, 1},  // -z
}};

template <typename T>
std::uint64_t HashValue(std::uint64_t hash, const T& value) {
  return nav_blob::Fnv1a64(&value, sizeof(T), hash);
}

}  // namespace

void AppendBox(NavBuildInput& input, const Vec3& center, const Vec3& halfExtents,
               const Quat& rotation) {
  const Vec3 half = glm::abs(halfExtents);
  const int first = static_cast<int>(input.vertices.size());
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local{(corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                     (corner & 4) ? half.z : -half.z};
    input.vertices.push_back(center + rotation * local);
  }
  for (const auto& face : kBoxFaces) {
    for (const int corner : {face[0], face[1], face[2], face[0], face[2], face[3]}) {
      input.indices.push_back(first + corner);
    }
  }
}

std::uint64_t HashBakeInputs(const NavBuildInput& input, const NavBuildSettings& settings) {
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "vertices must be tightly packed floats");
  std::uint64_t hash = nav_blob::kFnvOffset;
  hash = HashValue(hash, nav_blob::kFormatVersion);
  hash = HashValue(hash, DT_NAVMESH_VERSION);
  hash = HashValue(hash, sizeof(dtPolyRef));
  hash = HashValue(hash, input.vertices.size());
  hash = nav_blob::Fnv1a64(input.vertices.data(), input.vertices.size() * sizeof(Vec3), hash);
  hash = HashValue(hash, input.indices.size());
  hash = nav_blob::Fnv1a64(input.indices.data(), input.indices.size() * sizeof(int), hash);
  // Field by field: the struct's padding bytes are not part of the content.
  for (const float value :
       {settings.agentRadius, settings.agentHeight, settings.agentMaxClimb,
        settings.agentMaxSlope, settings.cellSize, settings.cellHeight, settings.edgeMaxLength,
        settings.edgeMaxError, settings.detailSampleDistance, settings.detailSampleMaxError}) {
    hash = HashValue(hash, value);
  }
  for (const int value : {settings.regionMinSize, settings.regionMergeSize, settings.vertsPerPoly}) {
    hash = HashValue(hash, value);
  }
  return hash;
}

}  // namespace engine
