#include "npc/npc_spawner.h"

#include <algorithm>

#include "npc/ai.h"
#include "npc/waypoint_group.h"

namespace npc {

void NPCSpawner::OnStarted() {
  for (int i = 0; i < spawnAmount; ++i) Spawn();
}

engine::Transform& NPCSpawner::NextSpawnPoint() {
  for (size_t tries = 0; tries < spawnPoints.size(); ++tries) {
    engine::SceneObject* point = spawnPoints[nextSpawnPoint_ % spawnPoints.size()].get();
    nextSpawnPoint_ = (nextSpawnPoint_ + 1) % spawnPoints.size();
    if (point) return point->transform();
  }
  return transform();
}

AI* NPCSpawner::Spawn() {
  engine::SceneObject* prefab = NPCPrefab.get();
  if (!prefab) {
    runtime().log().Warning("NPC spawner '" + object().path() + "' has no NPCPrefab to clone");
    return nullptr;
  }
  const engine::Transform& point = NextSpawnPoint();
  engine::SceneObject* clone = runtime().Instantiate(*prefab, point.position(), point.rotation());
  AI* npc = clone->GetComponentInChildren<AI>(true);
  if (!npc) {
    runtime().log().Warning("NPC spawner '" + object().path() + "': NPCPrefab '" + prefab->path() +
                            "' has no AI component");
    runtime().Destroy(*clone);
    return nullptr;
  }

  // Settings first: an inactive template's clone comes alive only below, and an active one's
  // spawn routine reads none of them before its 0.1 s wait is over.
  npc->spawned = true;
  npc->walkOnPatrol = false;  // a spawned NPC runs to its first waypoint, then walks
  npc->standWatch = false;
  if (huntPlayer) npc->huntPlayer = true;
  if (waypointGroup) npc->waypointGroup = waypointGroup;
  npc->NPCSpawnerComponent = this;

  const bool cameAliveAsClone = clone->activeInHierarchy();
  if (!cameAliveAsClone) clone->SetActive(true);
  if (engine::SceneObject* rally = rallyPoint.get()) npc->GoToPosition(rally->transform().position(), runToRallyPoint);
  // A clone of an active template ran its enabling before `spawned` was set, which started the
  // spawn routine already.
  if (!cameAliveAsClone) npc->StartRoutine(npc->SpawnNPC());

  spawnedNpcs.emplace_back(npc);
  return npc;
}

void NPCSpawner::NpcDied(AI& npc) {
  spawnedNpcs.erase(std::remove_if(spawnedNpcs.begin(), spawnedNpcs.end(),
                                   [&](const engine::Ref<AI>& entry) { return !entry || entry == &npc; }),
                    spawnedNpcs.end());
  if (respawnDelay >= 0) Invoke("Spawn", respawnDelay);
}

void NPCSpawner::Describe(engine::Describer<NPCSpawner>& d) {
  d.Field("NPCPrefab", &NPCSpawner::NPCPrefab);
  d.Field("spawnPoints", &NPCSpawner::spawnPoints);
  d.Field("spawnAmount", &NPCSpawner::spawnAmount);
  d.Field("huntPlayer", &NPCSpawner::huntPlayer);
  d.Field("waypointGroup", &NPCSpawner::waypointGroup);
  d.Field("rallyPoint", &NPCSpawner::rallyPoint);
  d.Field("runToRallyPoint", &NPCSpawner::runToRallyPoint);
  d.Field("respawnDelay", &NPCSpawner::respawnDelay);
  d.Operation("Spawn", &NPCSpawner::SpawnOne);
}

}  // namespace npc
