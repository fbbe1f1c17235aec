// The navigation cache's reader on arbitrary bytes. The input is taken twice: as a whole cache
// file, and as the tile inside one whose header and checksum are made to hold, so the tile checks
// are reached rather than stopped at the checksum. A tile that is accepted is queried, so a read
// outside it shows under the sanitizers.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/engine/navigation/nav_blob.h"
#include "platform/engine/navigation/nav_mesh.h"

namespace {

void Query(const engine::NavMesh& mesh) {
  const engine::Vec3 points[] = {{0, 0, 0}, {1, 0.5f, 1}, {-3, 0, 2}, {5, 1, -5}, {0, 10, 0}};
  for (const engine::Vec3& point : points) {
    (void)mesh.FindNearest(point, engine::Vec3(4, 4, 4));
    (void)mesh.IsOnMesh(point);
    (void)mesh.SamplePosition(point, 2.0f);
    (void)mesh.FindNearest(point * 1e6f, engine::Vec3(1e30f));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (engine::NavMeshResult whole = engine::NavMesh::Load(bytes); whole.mesh) Query(*whole.mesh);
  const auto blob = engine::nav_blob::Write(0x1234, bytes);
  engine::NavMeshResult tile = engine::NavMesh::Load(blob);
  if ((tile.mesh == nullptr) == tile.error.empty()) __builtin_trap();
  if (tile.mesh) Query(*tile.mesh);
  return 0;
}
