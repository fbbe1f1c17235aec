/*
 * Takes a patrol route from the scene when none was set by hand, and looks waypoints up by
 * position or by object.
 */
#include "npc/waypoint_group.h"

namespace npc {

void WaypointGroup::OnCreated() {
  if (!wayPoints.empty()) return;
  for (engine::Transform* child : transform().children()) wayPoints.emplace_back(&child->object());
}

engine::SceneObject* WaypointGroup::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return wayPoints[static_cast<size_t>(index)].get();
}

int WaypointGroup::IndexOf(const engine::SceneObject* waypoint) const {
  // At returns null for a removed entry too; without this check a null argument would match the
  // first such entry.
  if (!waypoint) return -1;
  for (int i = 0; i < Count(); ++i) {
    if (wayPoints[static_cast<size_t>(i)].get() == waypoint) return i;
  }
  return -1;
}

void WaypointGroup::Describe(engine::Describer<WaypointGroup>& d) { d.Field("wayPoints", &WaypointGroup::wayPoints); }

}  // namespace npc
