#include "npc/npc_registry.h"

#include <algorithm>
#include <limits>

#include "npc/ai.h"
#include "npc/factions.h"

namespace npc {

void NPCRegistry::Register(AI& npc) {
  if (!IsRegistered(npc)) Npcs.emplace_back(&npc);
}

void NPCRegistry::Unregister(AI& npc) {
  Npcs.erase(std::remove_if(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& entry) { return entry == &npc; }),
             Npcs.end());
}

bool NPCRegistry::IsRegistered(const AI& npc) const {
  return std::any_of(Npcs.begin(), Npcs.end(), [&](const engine::Ref<AI>& entry) { return entry.get() == &npc; });
}

void NPCRegistry::FindClosestTarget(AI& npc, const engine::Vec3& position, float radius, int faction) const {
  // 1. The player's distance and how close the player's stance lets it come unnoticed.
  const engine::SceneObject* player = npc.playerTransform.get();
  const float playerDistance = player ? engine::Distance(position, player->transform().position())
                                      : std::numeric_limits<float>::infinity();
  float playerRange = radius;
  if (!npc.heardPlayer) {
    if (const fps::WalkerStance* walker = npc.FPSWalker.get()) {
      if (walker->crouched) {
        playerRange = npc.sneakRangeMod * radius;
      } else if (walker->prone) {
        playerRange = npc.sneakRangeMod * 0.75f * radius;
      }
    }
  }

  // 2. The nearest hostile NPC within reach; a strict comparison keeps the first registered
  // of equal distances. Agents that are switched off (dead, or their object deactivated) would
  // only be dropped again by the next sight test, hiding live enemies behind them.
  AI* nearest = nullptr;
  float nearestDistance = radius;
  for (const engine::Ref<AI>& entry : Npcs) {
    AI* other = entry.get();
    if (!other || other == &npc || !other->isActiveAndEnabled()) continue;
    if (!IsHostileFaction(faction, other->factionNum)) continue;
    const float distance = engine::Distance(position, other->transform().position());
    if (distance < radius && (!nearest || distance < nearestDistance)) {
      nearest = other;
      nearestDistance = distance;
    }
  }

  // 3. The player, for a hunter or when the player is the closer enemy. The player's side never
  // gets the player from here.
  if (player && (npc.huntPlayer ||
                 (faction != kPlayerFaction && playerDistance < playerRange && playerDistance < nearestDistance))) {
    npc.target = npc.playerTransform;
    npc.TargetAIComponent = nullptr;
    npc.targetEyeHeight = npc.PlayerAimHeight();
    return;
  }

  // 4. The nearest hostile NPC.
  if (nearest) {
    const engine::Transform& body = nearest->transform();
    npc.TargetAIComponent = nearest;
    npc.targetEyeHeight = nearest->eyeHeight;
    npc.target = &nearest->object();
    npc.lastVisibleTargetPosition = body.position() + body.up() * nearest->eyeHeight;
  }
  // 5. Otherwise the target stays as it was.
}

void NPCRegistry::Describe(engine::Describer<NPCRegistry>& d) { d.Field("Npcs", &NPCRegistry::Npcs); }

}  // namespace npc
