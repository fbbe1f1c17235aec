#pragma once
// The bot's questions to the navigation mesh: the corners of the walk from here to there, and
// whether the floor runs unbroken along a straight line (walls and cover cut the mesh, so a
// broken line is a line of sight blocked at body height).

#include <memory>
#include <optional>
#include <vector>

#include <DetourNavMeshQuery.h>

#include "platform/engine/math/math.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/navigation/nav_mesh.h"

namespace bot {

class NavRoute {
 public:
  // Keeps its own query object: the mesh's own one is shared and const.
  explicit NavRoute(const engine::NavMesh& mesh);
  ~NavRoute();
  NavRoute(const NavRoute&) = delete;
  NavRoute& operator=(const NavRoute&) = delete;

  bool ready() const { return ready_; }
  const engine::NavMesh& mesh() const { return mesh_; }

  // The corners of the walk, the first past `from` and the last at (or as near as the mesh lets
  // it get to) `to`. Empty when either end is off the mesh.
  std::vector<engine::Vec3> Corners(const engine::Vec3& from, const engine::Vec3& to);
  // Walk length along the corners; nothing when there is no path.
  std::optional<float> WalkLength(const engine::Vec3& from, const engine::Vec3& to);
  // True when the mesh runs from `from` to `to` without crossing an edge it cannot cross, or
  // crosses one no more than `slack` metres before `to`.
  bool ClearLine(const engine::Vec3& from, const engine::Vec3& to, float slack = 0);

 private:
  static constexpr int kMaxPolygons = 256;
  bool Nearest(const engine::Vec3& point, dtPolyRef& polygon, engine::Vec3& onMesh) const;

  const engine::NavMesh& mesh_;
  dtNavMeshQuery* query_ = nullptr;
  bool ready_ = false;
};

// A route on whichever mesh the level has now: made anew when the navigation swaps its mesh.
class RouteOnCurrentMesh {
 public:
  // Null while the level has no mesh or its route is not ready.
  NavRoute* Get(engine::Runtime& runtime);

 private:
  std::unique_ptr<NavRoute> route_;
  const engine::NavMesh* mesh_ = nullptr;
};

}  // namespace bot
