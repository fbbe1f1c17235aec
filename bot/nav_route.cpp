#include "bot/nav_route.h"

#include "platform/engine/navigation/navigation_service.h"

#include <cfloat>
#include <cmath>

#include <DetourNavMesh.h>
#include <DetourStatus.h>

namespace bot {
namespace {
// How far off the mesh an end point may be: a soldier's feet or the player's capsule sit a
// little above or beside it.
const float kSearchBox[3] = {2.0f, 4.0f, 2.0f};
}  // namespace

NavRoute::NavRoute(const engine::NavMesh& mesh) : mesh_(mesh), query_(dtAllocNavMeshQuery()) {
  ready_ = query_ && dtStatusSucceed(query_->init(&mesh.Detour(), engine::NavMesh::kQueryNodes));
}

NavRoute::~NavRoute() { dtFreeNavMeshQuery(query_); }

bool NavRoute::Nearest(const engine::Vec3& point, dtPolyRef& polygon, engine::Vec3& onMesh) const {
  polygon = 0;
  const dtStatus status = query_->findNearestPoly(&point.x, kSearchBox, &mesh_.WalkableFilter(), &polygon, &onMesh.x);
  return dtStatusSucceed(status) && polygon != 0;
}

std::vector<engine::Vec3> NavRoute::Corners(const engine::Vec3& from, const engine::Vec3& to) {
  std::vector<engine::Vec3> corners;
  if (!ready_) return corners;
  dtPolyRef start = 0;
  dtPolyRef end = 0;
  engine::Vec3 startPoint{};
  engine::Vec3 endPoint{};
  if (!Nearest(from, start, startPoint) || !Nearest(to, end, endPoint)) return corners;
  dtPolyRef polygons[kMaxPolygons];
  int polygonCount = 0;
  if (dtStatusFailed(query_->findPath(start, end, &startPoint.x, &endPoint.x, &mesh_.WalkableFilter(), polygons,
                                      &polygonCount, kMaxPolygons)) ||
      polygonCount == 0) {
    return corners;
  }
  // A partial path ends at the reachable point nearest the goal.
  engine::Vec3 goal = endPoint;
  if (polygons[polygonCount - 1] != end) {
    query_->closestPointOnPoly(polygons[polygonCount - 1], &endPoint.x, &goal.x, nullptr);
  }
  float straight[kMaxPolygons * 3];
  unsigned char flags[kMaxPolygons];
  dtPolyRef refs[kMaxPolygons];
  int cornerCount = 0;
  if (dtStatusFailed(query_->findStraightPath(&startPoint.x, &goal.x, polygons, polygonCount, straight, flags, refs,
                                              &cornerCount, kMaxPolygons))) {
    return corners;
  }
  // The first corner is the start itself.
  for (int i = 1; i < cornerCount; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return corners;
}

std::optional<float> NavRoute::WalkLength(const engine::Vec3& from, const engine::Vec3& to) {
  const std::vector<engine::Vec3> corners = Corners(from, to);
  if (corners.empty()) return std::nullopt;
  float length = 0;
  engine::Vec3 at = from;
  for (const engine::Vec3& corner : corners) {
    length += glm::length(engine::Vec3{corner.x - at.x, 0, corner.z - at.z});
    at = corner;
  }
  return length;
}

bool NavRoute::ClearLine(const engine::Vec3& from, const engine::Vec3& to, float slack) {
  if (!ready_) return false;
  dtPolyRef start = 0;
  engine::Vec3 startPoint{};
  if (!Nearest(from, start, startPoint)) return false;
  engine::Vec3 end{to.x, startPoint.y, to.z};
  float hit = 0;
  float normal[3];
  dtPolyRef visited[kMaxPolygons];
  int visitedCount = 0;
  if (dtStatusFailed(query_->raycast(start, &startPoint.x, &end.x, &mesh_.WalkableFilter(), &hit, normal, visited,
                                     &visitedCount, kMaxPolygons))) {
    return false;
  }
  if (hit == FLT_MAX) return true;
  // A figure near a wall stands off the mesh (the mesh keeps an agent's radius from walls): the
  // line may end at that edge a little short of it.
  const float length = std::hypot(end.x - startPoint.x, end.z - startPoint.z);
  return hit * length >= length - slack;
}

NavRoute* RouteOnCurrentMesh::Get(engine::Runtime& runtime) {
  auto* navigation = runtime.service<engine::NavigationService>();
  const engine::NavMesh* mesh = navigation ? navigation->mesh() : nullptr;
  if (mesh != mesh_) {
    route_ = mesh ? std::make_unique<NavRoute>(*mesh) : nullptr;
    mesh_ = mesh;
  }
  return route_ && route_->ready() ? route_.get() : nullptr;
}

}  // namespace bot
