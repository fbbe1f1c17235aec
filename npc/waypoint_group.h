#pragma once
// A patrol route: an ordered list of waypoints (scene objects whose positions the NPC walks to),
// counted from 0.

#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace npc {

class WaypointGroup : public engine::Component {
 public:
  // Scene setting: the waypoints in patrol order. Left empty, the group's direct children are
  // taken in their order when it is created. An entry may be empty (a waypoint removed from the
  // scene); it counts towards the positions but is never present.
  std::vector<engine::Ref<engine::SceneObject>> wayPoints;

  int Count() const { return static_cast<int>(wayPoints.size()); }
  // The waypoint at `index`, or null when the index is outside the list or the entry is empty.
  engine::SceneObject* At(int index) const;
  // Position of `waypoint` in the list, -1 when it is not in it.
  int IndexOf(const engine::SceneObject* waypoint) const;

  static void Describe(engine::Describer<WaypointGroup>& d);

 protected:
  void OnCreated() override;
};

}  // namespace npc
