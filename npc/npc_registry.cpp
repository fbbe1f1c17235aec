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
    npc.TargetPlayer();
    return;
  }

  // 4. The nearest hostile NPC.
  if (nearest) {
    const engine::Transform& body = nearest->transform();
    npc.TargetNpc(*nearest);
    npc.lastVisibleTargetPosition = body.position() + body.up() * nearest->eyeHeight;
  }
  // 5. Otherwise the target stays as it was.
}

int NPCRegistry::MoveOrder(const engine::Vec3& point) {
  int sent = 0;
  bool answered = false;
  for (const engine::Ref<AI>& entry : Npcs) {
    AI* npc = entry.get();
    if (!npc || npc->factionNum != kPlayerFaction || npc->leadPlayer) continue;
    if (!npc->followPlayer && !npc->orderedMove) continue;  // a staying ally is told to follow first
    npc->GoToPosition(point, true);
    npc->followPlayer = false;
    npc->Trace("MoveOrder", "order: move", engine::Distance(point, npc->transform().position()), "m");
    ++sent;
    if (answered || (npc->moveToFx1.empty() && npc->moveToFx2.empty())) continue;
    answered = true;
    engine::Random& random = runtime().random();
    const engine::AudioClipRef& reply = random.Value() > 0.5f ? npc->moveToFx1 : npc->moveToFx2;
    engine::AudioSource* voice = npc->vocalFx.get();
    if (reply.empty() || !voice) continue;  // the other clip was drawn: silence, as authored
    voice->clip = reply;
    voice->pitch = random.Range(0.94f, 1.0f);
    voice->spatialBlend = 0;
    voice->PlayOneShot(reply);
  }
  return sent;
}

void NPCRegistry::Describe(engine::Describer<NPCRegistry>& d) { d.Field("Npcs", &NPCRegistry::Npcs); }

}  // namespace npc
