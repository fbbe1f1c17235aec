#pragma once
// The NPC registry on the "NPC Manager" object: the list of the level's NPC agents, and the
// closest-target search their idle loops run to pick whom to fight.

#include <memory>
#include <vector>

#include "platform/engine/core/reflection.h"
#include "platform/engine/core/runtime.h"
#include "platform/engine/math/math.h"

namespace engine {
class NavigationService;
}

namespace npc {

class AI;

class NPCRegistry : public engine::Component {
 public:
  NPCRegistry();
  ~NPCRegistry() override;

  // The registered agents, in the order they registered. An agent whose object is gone reads
  // empty and is passed over.
  std::vector<engine::Ref<AI>> Npcs;

  // Appends the agent (once; a second registration changes nothing).
  void Register(AI& npc);
  // Takes the agent out of the list (a dead NPC).
  void Unregister(AI& npc);
  bool IsRegistered(const AI& npc) const;

  // The closest-target search for `npc` standing at `position` with reach `radius` (m) and
  // faction `faction`. It looks only at the NPCs near `position` (a grid kept up to date by the
  // agents' moves), so its cost follows how crowded the reach is, not how many are registered;
  // tests no sight. It may set the
  // agent's target to the player or to the nearest hostile NPC within reach:
  //   1. The player's distance dP, and the player's range rP: `radius` once the NPC heard the
  //      player; otherwise sneakRangeMod x radius while the player crouches, sneakRangeMod x 0.75
  //      x radius while prone, and `radius` standing.
  //   2. The nearest hostile NPC closer than `radius` (ties: the first registered); dN is its
  //      distance, or `radius` without one.
  //   3. A hunter, or a faction other than 1 with dP below both rP and dN: the player.
  //   4. Otherwise the nearest hostile NPC, if any: target, its agent, its eye height and the
  //      last visible target position at its eye point.
  //   5. Otherwise nothing changes.
  void FindClosestTarget(AI& npc, const engine::Vec3& position, float radius, int faction) const;

  // Step 2 of the search alone: the nearest enabled NPC other than `npc`, hostile to `faction`,
  // closer than `radius` to `position`; of equal distances the first registered. Null without one.
  AI* NearestHostile(const AI& npc, const engine::Vec3& position, float radius, int faction) const;

  // The player's move order to the point P: every registered ally (faction 1, not leading the
  // player) that follows the player or is already on an ordered move runs there
  // (GoToPosition(P, true)) and stops following. The first of them with a move-to clip answers,
  // heard at full level wherever it is. Returns how many were sent.
  int MoveOrder(const engine::Vec3& point);

  static void Describe(engine::Describer<NPCRegistry>& d);

 protected:
  // Tells the navigation service where the player is, so that the crowd steers the NPCs near the
  // player at full quality (within 30 m) and the distant ones more cheaply, and what the main
  // camera sees, so that the distant ones in sight still step every frame.
  void OnUpdate() override;
  void OnDestroyed() override;

 private:
  class SearchGrid;
  void FeedView(engine::NavigationService& navigation);
  // Rebuilt from Npcs when the list changes; its entries follow the agents' transforms.
  std::unique_ptr<SearchGrid> grid_;
};

}  // namespace npc
