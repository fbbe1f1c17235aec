#include "game/game_setup.h"

#include "game/game_manager.h"
#include "game/sound_manager.h"
#include "platform/engine/boot/engine_setup.h"

namespace game {

void RegisterGameComponents() {
  engine::RegisterEngineComponents();
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<SoundManager>("SoundManager");

  engine::RegisterSingletonReset(&GameManager::ResetForNewRuntime);
  engine::RegisterSingletonReset(&SoundManager::ResetForNewRuntime);
}

}  // namespace game
