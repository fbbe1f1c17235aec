#pragma once
// Makes NPCs at run time by cloning a template subtree (an NPC kept inactive in the scene). A
// clone is marked `spawned` (so its enabling does not start the spawn routine itself), walks
// its patrol from the first waypoint on (walkOnPatrol and standWatch cleared), may be made a
// hunter or given a waypoint group, and then gets its spawn routine started by the spawner.
// The NPC's character damage reports its death back here.

#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"

namespace npc {

class AI;
class WaypointGroup;

class NPCSpawner : public engine::Component {
 public:
  // Scene settings.
  engine::Ref<engine::SceneObject> NPCPrefab;  // the template; keep it inactive in the scene
  // Where the NPCs appear, in turn (position and rotation); empty: the spawner's own place.
  std::vector<engine::Ref<engine::SceneObject>> spawnPoints;
  int spawnAmount = 1;      // NPCs made when the spawner starts; 0 makes none until Spawn is called
  bool huntPlayer = false;  // make hunters (left as the template has it when false)
  engine::Ref<WaypointGroup> waypointGroup;  // patrol for the NPCs made; empty keeps the template's
  // An ordered move for every NPC made: its home point becomes this object's position.
  engine::Ref<engine::SceneObject> rallyPoint;
  bool runToRallyPoint = true;  // the ordered move runs (true) or walks
  float respawnDelay = -1;      // s after a death until a replacement is made; negative: never

  // Run-time state: the NPCs made here that have not died, oldest first.
  std::vector<engine::Ref<AI>> spawnedNpcs;

  // Makes one NPC at the next spawn point and starts its spawn routine. Null (one warning) when
  // there is no template or it has no NPC agent.
  AI* Spawn();
  void SpawnOne() { Spawn(); }
  // Called by the NPC's character damage when one of the NPCs made here dies.
  void NpcDied(AI& npc);

  static void Describe(engine::Describer<NPCSpawner>& d);

 protected:
  void OnStarted() override;

 private:
  engine::Transform& NextSpawnPoint();
  size_t nextSpawnPoint_ = 0;
};

}  // namespace npc
