/*
 * Enters three soldier component classes in the shared type registry, each under a string that
 * matches its class name.
 */
#include "platform/soldiers/soldier_components.h"

#include "platform/engine/core/reflection.h"
#include "platform/soldiers/enemy_soldier.h"
#include "platform/soldiers/soldier_ai.h"
#include "platform/soldiers/soldier_health.h"

namespace soldiers {

void RegisterSoldierComponents() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<EnemySoldier>("EnemySoldier");
  registry.Register<SoldierHealth>("SoldierHealth");
  registry.Register<SoldierAI>("SoldierAI");
}

}  // namespace soldiers
