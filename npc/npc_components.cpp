/*
 * Ties the framework's component classes to the names the type registry knows them by, in one call
 * that also brings in the FPS kinds and the NPC animation preset.
 */
#include "npc/npc_components.h"

#include "npc/ai.h"
#include "npc/body_part_damage.h"
#include "npc/character_damage.h"
#include "npc/move_trigger.h"
#include "npc/npc_animator.h"
#include "npc/npc_attack.h"
#include "npc/npc_registry.h"
#include "npc/npc_spawner.h"
#include "npc/player_orders.h"
#include "npc/waypoint_group.h"
#include "platform/engine/core/reflection.h"
#include "platform/fps/fps_components.h"

namespace npc {

void RegisterNpcComponents() {
  fps::RegisterFpsComponents();
  auto& registry = engine::TypeRegistry::Instance();
  // The string is the key, separate from the C++ class name: renaming a class can leave it alone,
  // while changing it breaks lookups by the old name.
  registry.Register<AI>("AI");
  registry.Register<NPCRegistry>("NPCRegistry");
  registry.Register<CharacterDamage>("CharacterDamage");
  registry.Register<BodyPartDamage>("BodyPartDamage");
  registry.Register<NPCAttack>("NPCAttack");
  registry.Register<NPCSpawner>("NPCSpawner");
  registry.Register<WaypointGroup>("WaypointGroup");
  registry.Register<MoveTrigger>("MoveTrigger");
  registry.Register<PlayerOrders>("PlayerOrders");
  RegisterNpcAnimator();  // the NPC models' table, as the Animator's "preset": "npc"
}

}  // namespace npc
