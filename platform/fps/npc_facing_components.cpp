/*
 * Ties three component types to name strings in the shared type registry; renaming a class leaves
 * its registered name unchanged.
 */
#include "platform/fps/npc_facing_components.h"

#include "platform/engine/core/reflection.h"
#include "platform/fps/walker_stance.h"
#include "platform/fps/weapon_set.h"

namespace fps {

void RegisterNpcFacingComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<WalkerStance>("WalkerStance");
  registry.Register<WeaponSet>("WeaponSet");
  registry.Register<WeaponBehavior>("WeaponBehavior");
}

}  // namespace fps
